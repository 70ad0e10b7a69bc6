#include "node_table.h"

#include <bit>
#include <stdexcept>

namespace tessarin::model::fea {

NodeTable::NodeTable(std::size_t expected_nodes) {
    // At most half full, so probe runs stay short; never resized because the
    // node query says up front how many numbers there are.
    const std::size_t capacity = std::bit_ceil(2 * expected_nodes + 2);
    numbers_.assign(capacity, 0);
    positions_.assign(capacity, empty);
    mask_ = capacity - 1;
    shift_ = 64 - std::countr_zero(capacity);
}

std::size_t NodeTable::slot_of(std::int32_t number) const {
    // Fibonacci hashing spreads the runs of consecutive numbers that meshers
    // produce over the whole table.
    const std::uint64_t key = static_cast<std::uint32_t>(number);
    std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_) & mask_;
    while (positions_[slot] != empty && numbers_[slot] != number) slot = (slot + 1) & mask_;
    return slot;
}

void NodeTable::assign(std::int32_t number, std::uint32_t position) {
    if (size_ + 1 > positions_.size() / 2) throw std::length_error("node table full");
    const std::size_t slot = slot_of(number);
    if (positions_[slot] == empty) {
        numbers_[slot] = number;
        ++size_;
    }
    positions_[slot] = position;
}

std::uint32_t NodeTable::at(std::int32_t number) const {
    const std::size_t slot = slot_of(number);
    if (positions_[slot] == empty) throw std::out_of_range("invalid unordered_map<K, T> key");
    return positions_[slot];
}

}  // namespace tessarin::model::fea
