#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tessarin::model::fea {

// Maps node numbers to the positions of their rows in the node query, for the
// lookups of every element corner. Open addressing over flat arrays: an area
// of a million elements makes millions of lookups, and node-based hash maps
// spend most of that time in cache misses and allocations.
class NodeTable {
public:
    explicit NodeTable(std::size_t expected_nodes);

    // A number that is already present takes the new position, as an
    // assignment into a map would.
    void assign(std::int32_t number, std::uint32_t position);

    // Throws std::out_of_range "invalid unordered_map<K, T> key" for a number
    // that was never assigned: callers report it like a map's at() does.
    std::uint32_t at(std::int32_t number) const;

    std::size_t size() const { return size_; }

private:
    static constexpr std::uint32_t empty = UINT32_MAX;

    std::size_t slot_of(std::int32_t number) const;

    std::vector<std::int32_t> numbers_;
    std::vector<std::uint32_t> positions_;  // `empty` marks a free slot
    std::size_t mask_;
    int shift_;
    std::size_t size_ = 0;
};

}  // namespace tessarin::model::fea
