#include "output_room.h"

#include <cstdint>

#include <sys/mman.h>

namespace tessarin::model::fea {
namespace {

constexpr std::uintptr_t huge_page = std::uintptr_t{2} << 20;
// Below this the few faults saved are not worth a system call.
constexpr std::size_t smallest_advised = 8 * huge_page;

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

}  // namespace tessarin::model::fea
