#include "tessarin/model/fea/mesh/outline_chaining.h"

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "scanned_outlines.h"

namespace {

using tessarin::model::fea::chain_outlines;
using tessarin::model::fea::ChainEdge;
using tessarin::test::count_edges;
using tessarin::test::Element;
using tessarin::test::scanned_outlines;
using Loops = std::vector<std::vector<std::int32_t>>;

struct HandCase {
    const char* name;
    std::vector<ChainEdge> boundary;  // ascending keys, as the edge count yields them
    Loops loops;
};

TEST(OutlineChaining, FollowsTheScanRulesOnSmallBoundaries) {
    const HandCase cases[] = {
        {"no boundary", {}, {}},
        {"a single edge is dropped", {{1, 2}}, {}},
        // Starts with (3, 4), grows (2, 3) in front, then (4, 1) and (1, 2) behind.
        {"quadrilateral", {{1, 2}, {1, 4}, {2, 3}, {3, 4}}, {{2, 3, 4, 1}}},
        {"triangle", {{1, 2}, {1, 3}, {2, 3}}, {{2, 3, 1}}},
        {"an open path is dropped", {{1, 2}, {2, 3}}, {}},
        {"two separate triangles", {{1, 2}, {1, 3}, {2, 3}, {4, 5}, {4, 6}, {5, 6}}, {{5, 6, 4}, {2, 3, 1}}},
        // Node 1 has three boundary edges. The chain 2-3-1 takes (1, 4), the
        // entry nearest the end, before (1, 2), so it never closes.
        {"odd node leaves the chain open", {{1, 2}, {1, 3}, {1, 4}, {2, 3}}, {}},
        // The chain 4-5-6 has nothing left to join and is dropped; the next
        // one starts from the last remaining edge and closes.
        {"stuck chain restarts", {{1, 2}, {1, 3}, {2, 3}, {4, 5}, {5, 6}}, {{2, 3, 1}}},
        {"degenerate edge alone is a loop of one node", {{1, 2}, {7, 7}}, {{7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scanned_outlines(c.boundary), c.loops);
        EXPECT_EQ(chain_outlines(c.boundary), c.loops);
    }
}

// A grid of nx by ny quadrilaterals, nodes numbered row by row from `first`,
// without the cells that `hole` names.
std::vector<Element> perforated_grid(int nx, int ny, std::int32_t first,
                                     const std::function<bool(int, int)>& hole) {
    std::vector<Element> elements;
    auto node = [&](int i, int j) { return first + j * (nx + 1) + i; };
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
            if (!hole(i, j)) elements.push_back({node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)});
    return elements;
}

void expect_same_outlines(const std::vector<Element>& elements) {
    const auto edges = count_edges(elements);
    EXPECT_EQ(chain_outlines(edges.boundary), scanned_outlines(edges.boundary));
}

TEST(OutlineChaining, AgreesWithTheScanOnStructuredMeshes) {
    {
        SCOPED_TRACE("separate openings");
        const auto elements = perforated_grid(30, 20, 1, [](int i, int j) { return i % 3 == 1 && j % 3 == 1; });
        const auto edges = count_edges(elements);
        const auto loops = chain_outlines(edges.boundary);
        EXPECT_EQ(loops.size(), 1u + 10 * 6);  // the rim and every opening
        EXPECT_EQ(loops, scanned_outlines(edges.boundary));
    }
    {
        // Openings that touch at a corner pinch the boundary: the shared node
        // has four boundary edges, and only the scan order decides the loops.
        SCOPED_TRACE("openings touching at corners");
        expect_same_outlines(perforated_grid(24, 24, 1, [](int i, int j) { return (i + j) % 2 == 0 && i % 6 < 3; }));
    }
    {
        SCOPED_TRACE("checkerboard");
        expect_same_outlines(perforated_grid(12, 9, 1, [](int i, int j) { return (i + j) % 2 == 0; }));
    }
    {
        SCOPED_TRACE("negative numbers");
        expect_same_outlines(perforated_grid(15, 15, -120, [](int i, int j) { return (i * 7 + j * 3) % 5 == 0; }));
    }
    {
        // Fins on the rim and inside share an edge between three elements,
        // leaving nodes with an odd number of boundary edges: open chains.
        SCOPED_TRACE("edges shared by three elements");
        auto elements = perforated_grid(10, 10, 1, [](int i, int j) { return i == 4 && j == 4; });
        for (std::int32_t k = 0; k < 8; ++k) {
            const Element& host = elements[k * 11];
            elements.push_back({host[0], host[1], 1000 + 2 * k, 1001 + 2 * k});
        }
        expect_same_outlines(elements);
    }
    {
        // node3 repeating node0 makes a degenerate second triangle and an
        // edge from a node to itself.
        SCOPED_TRACE("degenerate quadrilaterals");
        auto elements = perforated_grid(8, 8, 1, [](int i, int j) { return i == 2 && j == 5; });
        for (std::size_t k = 0; k < elements.size(); k += 5) elements[k][3] = elements[k][0];
        elements.push_back({500, 501, 502, 500});
        elements.push_back({600, 600, 601, 602});
        expect_same_outlines(elements);
    }
}

TEST(OutlineChaining, AgreesWithTheScanOnRandomInput) {
    std::mt19937 random(20240613);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Few nodes and many edges: branching, pinches and dead ends are common.
        const int nodes = 4 + round % 40;
        std::uniform_int_distribution<std::int32_t> node(-3, nodes);
        if (round % 2 == 0) {
            std::set<std::pair<std::int32_t, std::int32_t>> keys;
            const int edges = 1 + static_cast<int>(random() % (3 * nodes));
            for (int e = 0; e < edges; ++e) {
                const std::int32_t a = node(random), b = node(random);
                keys.insert({std::min(a, b), std::max(a, b)});
            }
            std::vector<ChainEdge> boundary;
            for (const auto& [a, b] : keys) boundary.push_back({a, b});
            EXPECT_EQ(chain_outlines(boundary), scanned_outlines(boundary));
        } else {
            std::vector<Element> elements(1 + random() % (2 * nodes));
            for (auto& element : elements)
                element = {node(random), node(random), node(random), random() % 3 == 0 ? 0 : node(random)};
            expect_same_outlines(elements);
        }
    }
}

}  // namespace
