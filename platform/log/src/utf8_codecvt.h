// The conversion facet behind the UTF-8 reading of narrow text in log records
// (see utf8.h for what happens to invalid bytes).
#pragma once

#include <cwchar>
#include <locale>

namespace qor::log {

class utf8_codecvt : public std::codecvt<wchar_t, char, std::mbstate_t> {
 protected:
  result do_out(state_type& state, const intern_type* from,
                const intern_type* from_end, const intern_type*& from_next,
                extern_type* to, extern_type* to_end,
                extern_type*& to_next) const override;
  result do_in(state_type& state, const extern_type* from,
               const extern_type* from_end, const extern_type*& from_next,
               intern_type* to, intern_type* to_end,
               intern_type*& to_next) const override;
  result do_unshift(state_type& state, extern_type* to, extern_type* to_end,
                    extern_type*& to_next) const override;
  int do_encoding() const noexcept override;
  bool do_always_noconv() const noexcept override;
  int do_length(state_type& state, const extern_type* from,
                const extern_type* end, std::size_t max) const override;
  int do_max_length() const noexcept override;
};

// The classic locale with utf8_codecvt; one instance for the process.
const std::locale& utf8_locale();

}  // namespace qor::log
