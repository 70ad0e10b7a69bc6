// nullable<T>: a value that may be absent, on the wire a list of zero or one
// element. Scalars, strings, blobs and UUIDs are held inline with a presence
// flag; anything else (structs, containers) behind an owning pointer, which
// also lets a struct hold a nullable of itself.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include <boost/uuid/uuid.hpp>

#include <bond/core/blob.h>
#include <bond/core/exception.h>

namespace bond {

namespace detail {
// Types for which this is true keep their value inline in a std::optional. Every other type, such
// as structs and containers, goes behind a unique_ptr.
template <typename T>
inline constexpr bool nullable_inline_v =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, std::wstring> || std::is_same_v<T, blob> ||
    std::is_same_v<T, boost::uuids::uuid>;
}

// Inline is chosen from the trait unless given explicitly. So nullable<int32_t> uses the optional
// form and nullable<SomeStruct> the pointer form.
template <typename T, bool Inline = detail::nullable_inline_v<T>>
class nullable;

template <typename T>
class nullable<T, true> {
 public:
  using value_type = T;

  nullable() = default;
  nullable(const T& value) : value_(value) {}
  nullable(T&& value) : value_(std::move(value)) {}

  bool hasvalue() const { return value_.has_value(); }
  bool empty() const { return !value_.has_value(); }
  explicit operator bool() const { return hasvalue(); }

  const T& value() const { check(); return *value_; }
  T& value() { check(); return *value_; }

  // Emplaces a value-initialised T, replacing any value already held, and returns it so a reader
  // can decode straight into it.
  T& set() { return value_.emplace(); }
  void set(const T& value) { value_ = value; }
  void set(T&& value) { value_ = std::move(value); }
  void reset() { value_.reset(); }

  friend bool operator==(const nullable& a, const nullable& b) { return a.value_ == b.value_; }

 private:
  // Reading an empty nullable throws CoreException instead of dereferencing an empty optional.
  void check() const {
    if (!value_) throw CoreException("Value of a null nullable was read");
  }
  std::optional<T> value_;
};

template <typename T>
class nullable<T, false> {
 public:
  using value_type = T;

  nullable() = default;
  nullable(const T& value) : value_(std::make_unique<T>(value)) {}
  nullable(T&& value) : value_(std::make_unique<T>(std::move(value))) {}
  // Copies deep-copy the pointee, so two nullables never share one object. Copying an empty
  // nullable gives an empty one.
  nullable(const nullable& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
  nullable(nullable&&) noexcept = default;
  nullable& operator=(const nullable& other) {
    // The new object is built from other's pointee before value_ is replaced, so the old value is
    // released only after the copy has succeeded.
    if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
    return *this;
  }
  nullable& operator=(nullable&&) noexcept = default;

  bool hasvalue() const { return value_ != nullptr; }
  bool empty() const { return value_ == nullptr; }
  explicit operator bool() const { return hasvalue(); }

  const T& value() const { check(); return *value_; }
  T& value() { check(); return *value_; }

  // Always allocates a fresh default-constructed T, discarding any previous contents, and returns
  // a reference to it.
  T& set() { value_ = std::make_unique<T>(); return *value_; }
  void set(const T& value) { value_ = std::make_unique<T>(value); }
  void set(T&& value) { value_ = std::make_unique<T>(std::move(value)); }
  void reset() { value_.reset(); }

  // Compares the held values, not the pointers. Two empty nullables are equal, one empty and one
  // set are not, and two set ones are equal when *a == *b.
  friend bool operator==(const nullable& a, const nullable& b) {
    if (!a.value_ || !b.value_) return !a.value_ && !b.value_;
    return *a.value_ == *b.value_;
  }

 private:
  void check() const {
    if (!value_) throw CoreException("Value of a null nullable was read");
  }
  std::unique_ptr<T> value_;
};

}  // namespace bond
