/*
 * Implements a stateless UTF-8 facet for wide streams on top of utf8.h's encode and decode, and
 * hands out one process-wide locale carrying it.
 */
#include "utf8_codecvt.h"

#include <cstring>

#include "utf8.h"

namespace qor::log {

// Conversion never fails: invalid input is escaped or replaced (utf8.h), so
// the only result besides ok is partial, when the output has no room left.

std::codecvt_base::result utf8_codecvt::do_out(
    state_type&, const intern_type* from, const intern_type* from_end,
    const intern_type*& from_next, extern_type* to, extern_type* to_end,
    extern_type*& to_next) const {
  // Each character is encoded into this scratch buffer first, so one that does not fit whole is
  // left unwritten and from_next points at it.
  char bytes[utf8::kMaxBytes];
  for (; from != from_end; ++from) {
    const std::size_t length = utf8::encode(*from, bytes);
    if (static_cast<std::size_t>(to_end - to) < length) break;
    std::memcpy(to, bytes, length);
    to += length;
  }
  from_next = from;
  to_next = to;
  return from == from_end ? ok : partial;
}

std::codecvt_base::result utf8_codecvt::do_in(
    state_type&, const extern_type* from, const extern_type* from_end,
    const extern_type*& from_next, intern_type* to, intern_type* to_end,
    intern_type*& to_next) const {
  // Each decode consumes at least one byte and yields one wide character, so the loop always
  // advances; a sequence cut off at from_end is escaped byte by byte.
  while (from != from_end && to != to_end) {
    const utf8::decoded d = utf8::decode(from, from_end);
    *to++ = d.character;
    from += d.bytes;
  }
  from_next = from;
  to_next = to;
  return from == from_end ? ok : partial;
}

std::codecvt_base::result utf8_codecvt::do_unshift(state_type&, extern_type* to,
                                                   extern_type*,
                                                   extern_type*& to_next) const {
  to_next = to;
  // No shift state exists, so there is nothing to write.
  return noconv;
}

// Zero: characters take a varying number of bytes.
int utf8_codecvt::do_encoding() const noexcept { return 0; }

bool utf8_codecvt::do_always_noconv() const noexcept { return false; }

int utf8_codecvt::do_length(state_type&, const extern_type* from,
                            const extern_type* end, std::size_t max) const {
  const extern_type* p = from;
  // Counts the bytes of at most max characters; e.g. bytes C3 A9 61 with max 1 give 2.
  for (; p != end && max > 0; --max) p += utf8::decode(p, end).bytes;
  return static_cast<int>(p - from);
}

int utf8_codecvt::do_max_length() const noexcept {
  return static_cast<int>(utf8::kMaxBytes);
}

const std::locale& utf8_locale() {
  // Never destroyed, like the logger that uses it (global_log.cpp).
  static const std::locale* const locale =
      new std::locale(std::locale::classic(), new utf8_codecvt);
  return *locale;
}

}  // namespace qor::log
