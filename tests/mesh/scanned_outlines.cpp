/*
 * Reference versions for the outline tests: count_edges sorts element edges into boundary and
 * inner by how many elements share them, and scanned_outlines greedily joins boundary edges into
 * closed loops of node numbers, each listed by its edges' start nodes.
 */
#include "scanned_outlines.h"

#include <algorithm>
#include <deque>
#include <map>
#include <utility>

namespace tessarin::test {

using model::fea::ChainEdge;

ScannedEdges count_edges(const std::vector<Element>& elements) {
    std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> counts;
    auto count = [&](std::int32_t a, std::int32_t b) { ++counts[{std::min(a, b), std::max(a, b)}]; };
    for (const auto& [p, q, r, s] : elements) {
        count(p, q);
        count(q, r);
        // A fourth node below 1 marks a triangle, so its third edge runs from r back to p.
        if (s >= 1) {
            count(r, s);
            count(s, p);
        } else {
            count(r, p);
        }
    }
    ScannedEdges edges;
    for (const auto& [key, n] : counts) {
        // Map order makes both lists ascending by smaller node, then larger.
        if (n == 1)
            edges.boundary.push_back({key.first, key.second});
        else
            edges.inner.push_back({key.first, key.second});
    }
    return edges;
}

std::vector<std::vector<std::int32_t>> scanned_outlines(std::vector<ChainEdge> list) {
    std::vector<std::vector<std::int32_t>> loops;
    if (list.empty()) return loops;
    std::deque<ChainEdge> chain{list.back()};
    list.pop_back();
    while (!list.empty()) {
        bool used = false;
        // Scans from the back and takes only the first edge touching either chain end, trying the
        // back end before the front.
        for (std::size_t i = list.size(); i-- > 0 && !used;) {
            const auto [a, b] = list[i];
            const std::int32_t first = chain.front().from, last = chain.back().to;
            used = true;
            if (last == a)
                chain.push_back({a, b});
            else if (last == b)
                chain.push_back({b, a});
            else if (first == b)
                chain.push_front({a, b});
            else if (first == a)
                chain.push_front({b, a});
            else
                used = false;
            if (used) list.erase(list.begin() + i);
        }
        const bool closed = chain.back().to == chain.front().from;
        if (closed) {
            std::vector<std::int32_t> loop;
            for (const ChainEdge& edge : chain) loop.push_back(edge.from);
            loops.push_back(loop);
            chain.clear();
        }
        // An open chain that gained no edge is dropped and a new one starts from the last
        // remaining edge; a chain still open when the list empties is dropped too.
        if ((closed || !used) && !list.empty()) {
            chain.assign(1, list.back());
            list.pop_back();
        }
    }
    return loops;
}

}  // namespace tessarin::test
