// The bound on nesting that every reader and transcoder keeps: each struct
// and container entered counts one level.
#pragma once

#include <string>

#include <bond/core/exception.h>
#include <bond/core/types.h>

namespace bond::detail {

[[noreturn, gnu::noinline, gnu::cold]] inline void fail_nesting() {
  throw CoreException("Nesting deeper than " + std::to_string(max_nesting_depth) + " levels");
}

inline int enter_level(int depth) {
  if (depth >= max_nesting_depth) [[unlikely]] fail_nesting();
  return depth + 1;
}

}  // namespace bond::detail
