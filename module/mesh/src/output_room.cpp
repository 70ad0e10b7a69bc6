#include "output_room.h"

#include <algorithm>
#include <cstdint>

#include <sys/mman.h>

namespace tessarin::model::fea {
namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
// Below this the few faults saved are not worth a system call.
constexpr std::size_t smallest_advised = 8 * huge_page;
// A few bands of a beam ahead: far enough for a line to arrive before it is
// written, near enough that it is not pushed out again first.
constexpr std::size_t prefetch_ahead = 8192;
constexpr std::size_t cache_line = 64;

}  // namespace

void advise_huge_pages(void* start, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (bytes < smallest_advised) return;
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t begin = (first + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t end = (first + bytes) & ~(huge_page - 1);
    if (begin < end) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)bytes;
#endif
}

void prefetch_for_write(const void* end, std::size_t room, std::size_t bytes) {
    if (room <= prefetch_ahead) return;
    const char* first = static_cast<const char*>(end) + prefetch_ahead;
    const char* last = first + std::min(bytes, room - prefetch_ahead);
    for (const char* line = first; line < last; line += cache_line) __builtin_prefetch(line, 1);
}

}  // namespace tessarin::model::fea
