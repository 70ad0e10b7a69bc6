// Copying a Compact Binary struct value into another version straight from
// the wire, with no schema: every field present, known to a reader or not,
// equal to a default or not, keeps its id, type and value, and every base
// part stays where it was. This is how a bonded payload changes version
// without losing what its writer put in.
#pragma once

#include <string>

#include <bond/core/detail/nesting.h>
#include <bond/core/exception.h>
#include <bond/core/types.h>

namespace bond::detail {

template <typename Reader, typename Writer>
void cb_transcode_struct(Reader& reader, Writer& writer, int depth);

template <typename Reader, typename Writer>
void cb_transcode_value(Reader& reader, Writer& writer, BondDataType type, int depth) {
  auto& input = reader.GetBuffer();
  switch (type) {
    case BT_BOOL:
    case BT_UINT8:
    case BT_INT8: writer.WriteByte(reader.ReadByte()); return;
    // Signed values stay in their zigzag form: the varint is the same.
    case BT_UINT16:
    case BT_INT16: writer.WriteVarint(reader.ReadVarint16()); return;
    case BT_UINT32:
    case BT_INT32: writer.WriteVarint(reader.ReadVarint32()); return;
    case BT_UINT64:
    case BT_INT64: writer.WriteVarint(reader.ReadVarint64()); return;
    case BT_FLOAT: writer.WriteBytes(input.Take(4), 4); return;
    case BT_DOUBLE: writer.WriteBytes(input.Take(8), 8); return;
    case BT_STRING: {
      uint32_t length = reader.ReadVarint32();
      writer.WriteVarint(length);
      writer.WriteBytes(input.Take(length), length);
      return;
    }
    case BT_WSTRING: {
      uint32_t units = reader.ReadVarint32();
      reader.CheckCount(units, 2);
      writer.WriteVarint(units);
      writer.WriteBytes(input.Take(units * 2), units * 2);
      return;
    }
    case BT_STRUCT: cb_transcode_struct(reader, writer, depth); return;
    case BT_LIST:
    case BT_SET: {
      depth = enter_level(depth);
      uint32_t count;
      BondDataType element;
      reader.ReadContainerBegin(count, element);
      writer.WriteContainerBegin(count, element);
      for (uint32_t i = 0; i < count; ++i) cb_transcode_value(reader, writer, element, depth);
      return;
    }
    case BT_MAP: {
      depth = enter_level(depth);
      uint32_t count;
      BondDataType key, value;
      reader.ReadMapBegin(count, key, value);
      writer.WriteMapBegin(count, key, value);
      for (uint32_t i = 0; i < count; ++i) {
        cb_transcode_value(reader, writer, key, depth);
        cb_transcode_value(reader, writer, value, depth);
      }
      return;
    }
    default:
      throw CoreException("Invalid Bond data type " + std::to_string(int(type)) + " for a value");
  }
}

template <typename Reader, typename Writer>
void cb_transcode_struct(Reader& reader, Writer& writer, int depth) {
  depth = enter_level(depth);
  reader.ReadStructBegin();
  uint32_t body = writer.BeginStruct();
  for (;;) {
    BondDataType type;
    uint16_t id;
    reader.ReadFieldBegin(type, id);
    if (type == BT_STOP || type == BT_STOP_BASE) {
      writer.WriteStop(type);
      if (type == BT_STOP) break;
      continue;
    }
    writer.WriteFieldBegin(type, id);
    cb_transcode_value(reader, writer, type, depth);
  }
  writer.EndStruct(body);
}

}  // namespace bond::detail
