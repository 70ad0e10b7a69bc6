#pragma once

#include <cstddef>
#include <vector>

namespace tessarin::model::fea {

// Asks the kernel to back the whole 2 MiB pages inside [start, start + bytes)
// with huge pages. Only a hint: where it is refused, nothing changes.
void advise_huge_pages(void* start, std::size_t bytes);

// Reserves room for `more` elements beyond the current ones. A mesh reply can
// be tens of megabytes written once; faulting fresh room in 4 KiB at a time
// cost as much as computing what goes into it, so large room is advised for
// huge pages before it is first touched.
template <typename T>
void reserve_output(std::vector<T>& items, std::size_t more) {
    items.reserve(items.size() + more);
    advise_huge_pages(items.data() + items.size(), (items.capacity() - items.size()) * sizeof(T));
}

// Asks the processor to fetch, for writing, the cache lines of the next
// `bytes` of output a few kilobytes beyond `end`, within the `room` bytes
// reserved from `end` on. Fresh room written a few hundred bytes at a time
// otherwise waits on every line as it is first stored to, and with the
// stores queued behind those lines the work that computes what comes next
// waits too. Called before each append with the bytes it adds, it asks for
// every line once, well before it is written.
void prefetch_for_write(const void* end, std::size_t room, std::size_t bytes);

template <typename T>
void prefetch_room(const std::vector<T>& items, std::size_t more) {
    prefetch_for_write(items.data() + items.size(), (items.capacity() - items.size()) * sizeof(T), more * sizeof(T));
}

}  // namespace tessarin::model::fea
