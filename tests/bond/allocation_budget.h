// A cap on what the program may hold through operator new while a piece of
// work runs, for tests that bound memory without timing anything or reading
// the process's resident set. The binary that includes this replaces the
// global operator new and delete (allocation_budget.cpp); keep it apart from
// other tests.
#pragma once

#include <cstddef>

namespace bond_test {

// While one is alive, an allocation that would take the bytes held above
// what was held at its construction beyond `limit` fails with std::bad_alloc
// instead of being made, so a decoder that over-allocates fails fast rather
// than exhausting the machine. Not for use from several threads at once.
class AllocationBudget {
 public:
  explicit AllocationBudget(std::size_t limit);
  ~AllocationBudget();
  AllocationBudget(const AllocationBudget&) = delete;
  AllocationBudget& operator=(const AllocationBudget&) = delete;

  // The most that was held above the starting level so far.
  std::size_t peak() const;
};

}  // namespace bond_test
