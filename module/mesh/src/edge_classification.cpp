#include "edge_classification.h"

#include <algorithm>
#include <utility>

namespace tessarin::model::fea {
namespace {

// An edge key packed so that unsigned order is the order of (smaller, larger)
// as signed numbers: counting becomes a sort and one pass over runs, instead
// of an ordered map with a node per edge.
std::uint64_t edge_key(std::int32_t p, std::int32_t q) {
    const auto [low, high] = std::minmax(p, q);
    const std::uint32_t biased_low = static_cast<std::uint32_t>(low) ^ 0x80000000u;
    const std::uint32_t biased_high = static_cast<std::uint32_t>(high) ^ 0x80000000u;
    return (std::uint64_t{biased_low} << 32) | biased_high;
}

std::int32_t low_of(std::uint64_t key) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key >> 32) ^ 0x80000000u);
}

std::int32_t high_of(std::uint64_t key) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(key) ^ 0x80000000u);
}

// Least significant digit first, 16 bits at a time: four linear passes beat
// a comparison sort on the millions of keys of a large area.
void radix_sort(std::vector<std::uint64_t>& keys) {
    std::vector<std::uint64_t> buffer(keys.size());
    std::vector<std::size_t> offsets(1u << 16);
    for (int shift = 0; shift < 64; shift += 16) {
        std::fill(offsets.begin(), offsets.end(), 0);
        for (std::uint64_t key : keys) ++offsets[(key >> shift) & 0xFFFF];
        std::size_t total = 0;
        for (std::size_t& offset : offsets) total += std::exchange(offset, total);
        for (std::uint64_t key : keys) buffer[offsets[(key >> shift) & 0xFFFF]++] = key;
        keys.swap(buffer);
    }
}

}  // namespace

std::vector<ChainEdge> classify_edges(const AreaElements& elements,
                                      std::vector<std::vector<std::int32_t>>& inner_edges) {
    std::vector<std::uint64_t> keys;
    keys.reserve(4 * elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const std::int32_t p = elements.node0[i], q = elements.node1[i], r = elements.node2[i],
                           s = elements.node3[i];
        keys.push_back(edge_key(p, q));
        keys.push_back(edge_key(q, r));
        if (s >= 1) {
            keys.push_back(edge_key(r, s));
            keys.push_back(edge_key(s, p));
        } else {
            keys.push_back(edge_key(r, p));
        }
    }
    radix_sort(keys);

    std::vector<ChainEdge> boundary;
    for (std::size_t run = 0; run < keys.size();) {
        std::size_t end = run + 1;
        while (end < keys.size() && keys[end] == keys[run]) ++end;
        const std::int32_t low = low_of(keys[run]), high = high_of(keys[run]);
        if (end - run == 1)
            boundary.push_back({low, high});
        else
            inner_edges.push_back({low, high});
        run = end;
    }
    return boundary;
}

}  // namespace tessarin::model::fea
