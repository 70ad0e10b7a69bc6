/*
 * Replaces global new and delete in the test binary so every allocation passes through counters,
 * and an AllocationBudget can make allocations beyond a limit fail. held is the usable size
 * currently allocated. A budget fixes baseline and ceiling from held when it is made and lifts the
 * ceiling when it is destroyed. peak reports the most held above baseline since then.
 */
#include "allocation_budget.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace bond_test {
namespace {

// Sizes are counted as the allocator's usable size of each block, the one
// figure known both when a block is made and when it is freed.
std::size_t held = 0;
std::size_t baseline = 0;
// SIZE_MAX doubles as the mark that no budget is in force.
std::size_t ceiling = SIZE_MAX;  // no budget in force
std::size_t highest = 0;

void* allocate(std::size_t size, std::size_t alignment) {
  if (size == 0) size = 1;
  // Written as held > ceiling - size so that held + size cannot overflow. size > ceiling is tested
  // first, so the subtraction cannot wrap. The test uses the requested size, while held grows by
  // the usable size, which may be larger.
  if (ceiling != SIZE_MAX && (size > ceiling || held > ceiling - size)) return nullptr;
  void* block = nullptr;
  if (alignment <= alignof(std::max_align_t)) {
    block = std::malloc(size);
  } else if (posix_memalign(&block, alignment, size) != 0) {
    block = nullptr;
  }
  if (block == nullptr) return nullptr;
  // Adds the usable size, which is at least the requested size, because release can subtract only
  // that figure.
  held += malloc_usable_size(block);
  if (held > highest) highest = held;
  return block;
}

void* allocate_or_throw(std::size_t size, std::size_t alignment) {
  if (void* block = allocate(size, alignment)) return block;
  throw std::bad_alloc();
}

void release(void* block) {
  if (block == nullptr) return;
  held -= malloc_usable_size(block);
  std::free(block);
}

}  // namespace

// Example: with held at 1000 and limit 500, ceiling is 1500, so a later request of 600 bytes is
// refused, and plain new throws bad_alloc.
AllocationBudget::AllocationBudget(std::size_t limit) {
  baseline = held;
  highest = held;
  ceiling = held + limit;
}

AllocationBudget::~AllocationBudget() { ceiling = SIZE_MAX; }

// highest was reset to held at construction, so this counts only growth since the budget began.
std::size_t AllocationBudget::peak() const { return highest - baseline; }

}  // namespace bond_test

using bond_test::allocate;
using bond_test::allocate_or_throw;
using bond_test::release;

constexpr std::size_t plain = alignof(std::max_align_t);

// The throwing forms turn a refusal into std::bad_alloc; the nothrow forms below return null
// instead.
void* operator new(std::size_t size) { return allocate_or_throw(size, plain); }
void* operator new[](std::size_t size) { return allocate_or_throw(size, plain); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate_or_throw(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate_or_throw(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, plain); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, plain); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, std::size_t(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return allocate(size, std::size_t(a));
}

// Every delete form ignores size and alignment: free releases blocks from both malloc and
// posix_memalign.
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete(void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t, const std::nothrow_t&) noexcept { release(block); }
