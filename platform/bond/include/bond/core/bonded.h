// bonded<T>: a struct field whose value may stay in its encoded form. Read
// from Compact Binary it keeps the struct's bytes undecoded; built from an
// object it holds the object. Deserialize decodes on demand, possibly into a
// type derived from T when the bytes carry one. Written in the protocol and
// version its bytes are in, they go out unchanged; written in another, they
// are transcoded from the wire field by field, so that fields equal to their
// default and fields T does not know (a newer writer's) all survive.
#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

#include <bond/core/blob.h>
#include <bond/core/detail/fields.h>
#include <bond/core/exception.h>
#include <bond/core/types.h>
#include <bond/protocol/compact_binary_reader.h>
#include <bond/protocol/compact_binary_transcode.h>
#include <bond/protocol/compact_binary_writer.h>
#include <bond/stream/input_buffer.h>
#include <bond/stream/output_buffer.h>

namespace bond {

template <typename Buffer>
class SimpleJsonWriter;

namespace detail {
template <typename Reader>
void cb_skip(Reader& reader, BondDataType type, int depth);
template <typename Reader, typename T>
void cb_read_struct(Reader& reader, T& object, int depth);
template <typename Writer, typename T>
void cb_write_struct(Writer& writer, const T& object);
template <typename Writer, typename X>
void json_write_value(Writer& writer, const X& value);
template <typename T, typename Reader, typename Writer>
void json_transcode_struct(Reader& reader, Writer& writer, int depth);
}  // namespace detail

template <typename T>
class bonded {
 public:
  using value_type = T;

  bonded() = default;
  explicit bonded(const T& object) : object_(std::make_shared<const T>(object)) {}
  explicit bonded(T&& object) : object_(std::make_shared<const T>(std::move(object))) {}

  // `payload` is one Compact Binary struct value of the given version (for
  // v2 including its length prefix), as it stands inside a record.
  bonded(blob payload, uint16_t version) : payload_(std::move(payload)), version_(version) {
    if (version != v1 && version != v2) throw CoreException("Unsupported Compact Binary version");
  }

  // The struct value at the reader's position, checked as it is skipped; the
  // reader itself stays where it is.
  explicit bonded(const CompactBinaryReader<InputBuffer>& reader) : version_(reader.version()) {
    CompactBinaryReader<InputBuffer> ahead = reader;
    uint32_t start = ahead.GetBuffer().position();
    detail::cb_skip(ahead, BT_STRUCT, 0);
    payload_ = ahead.GetBuffer().Slice(start);
  }

  template <typename X = T>
  X Deserialize() const {
    X object{};
    Deserialize(object);
    return object;
  }

  template <typename X>
  void Deserialize(X& object) const {
    if (version_ != 0) {
      CompactBinaryReader<InputBuffer> reader = PayloadReader();
      detail::cb_read_struct(reader, object, 0);
    } else if constexpr (std::is_same_v<X, T>) {
      object = Object();
    } else {
      OutputBuffer output(256);
      CompactBinaryWriter<OutputBuffer> writer(output);
      detail::cb_write_struct(writer, Object());
      CompactBinaryReader<InputBuffer> reader(InputBuffer(output.GetBuffer()));
      detail::cb_read_struct(reader, object, 0);
    }
  }

  template <typename Buffer>
  void Serialize(CompactBinaryWriter<Buffer>& writer) const {
    if (version_ == writer.version()) {
      writer.WriteBytes(payload_.data(), payload_.size());
    } else if (version_ != 0) {
      CompactBinaryReader<InputBuffer> reader = PayloadReader();
      detail::cb_transcode_struct(reader, writer, 0);
    } else {
      detail::cb_write_struct(writer, Object());
    }
  }

  template <typename Buffer>
  void Serialize(SimpleJsonWriter<Buffer>& writer) const {
    if (version_ != 0) {
      CompactBinaryReader<InputBuffer> reader = PayloadReader();
      detail::json_transcode_struct<T>(reader, writer, 0);
    } else {
      detail::json_write_value(writer, Object());
    }
  }

  friend bool operator==(const bonded& a, const bonded& b) {
    if (a.version_ == b.version_ && a.payload_ == b.payload_ && a.object_ == b.object_) return true;
    return a.Deserialize() == b.Deserialize();
  }

 private:
  CompactBinaryReader<InputBuffer> PayloadReader() const {
    return CompactBinaryReader<InputBuffer>(InputBuffer(payload_), version_);
  }

  const T& Object() const { return object_ ? *object_ : detail::default_object<T>(); }

  std::shared_ptr<const T> object_;  // null means a default T
  blob payload_;
  uint16_t version_ = 0;  // 0: holds an object, not bytes
};

}  // namespace bond
