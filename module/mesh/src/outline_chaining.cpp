#include "tessarin/model/fea/mesh/outline_chaining.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace tessarin::model::fea {
namespace {

constexpr std::int64_t none = -1;

// The boundary list never grows, and its remaining entries keep their order,
// so an entry's original index stands for its place in the list. Per node the
// indices of the entries touching it are kept ascending; removed entries are
// dropped lazily from the top, so finding a node's highest remaining entry
// costs amortised constant time beyond the node's binary search.
class EdgesByNode {
public:
    explicit EdgesByNode(const std::vector<ChainEdge>& edges) {
        std::vector<std::pair<std::int32_t, std::uint32_t>> touches;
        touches.reserve(2 * edges.size());
        for (std::uint32_t i = 0; i < edges.size(); ++i) {
            touches.emplace_back(edges[i].from, i);
            if (edges[i].to != edges[i].from) touches.emplace_back(edges[i].to, i);
        }
        std::sort(touches.begin(), touches.end());
        for (const auto& [node, index] : touches) {
            if (nodes_.empty() || nodes_.back() != node) {
                nodes_.push_back(node);
                begin_.push_back(indices_.size());
            }
            indices_.push_back(index);
        }
        top_.resize(nodes_.size());
        for (std::size_t slot = 0; slot < nodes_.size(); ++slot)
            top_[slot] = slot + 1 < nodes_.size() ? begin_[slot + 1] : indices_.size();
    }

    std::int64_t highest_remaining(std::int32_t node, const std::vector<bool>& removed) {
        const auto found = std::lower_bound(nodes_.begin(), nodes_.end(), node);
        if (found == nodes_.end() || *found != node) return none;
        const std::size_t slot = found - nodes_.begin();
        std::size_t& top = top_[slot];
        while (top > begin_[slot] && removed[indices_[top - 1]]) --top;
        return top > begin_[slot] ? std::int64_t{indices_[top - 1]} : none;
    }

private:
    std::vector<std::int32_t> nodes_;   // ascending, one per touched node
    std::vector<std::size_t> begin_;    // per node, its first entry in indices_
    std::vector<std::size_t> top_;      // per node, one past its last unremoved entry
    std::vector<std::uint32_t> indices_;
};

class RemainingEdges {
public:
    explicit RemainingEdges(const std::vector<ChainEdge>& edges)
        : edges_(edges), removed_(edges.size(), false), by_node_(edges),
          last_(static_cast<std::int64_t>(edges.size()) - 1), count_(edges.size()) {}

    bool empty() const { return count_ == 0; }

    ChainEdge take_last() {
        while (removed_[last_]) --last_;
        return take(last_);
    }

    // The entry a scan from the end of the list would meet first among those
    // touching either end of the chain.
    std::int64_t nearest_end_touching(std::int32_t first, std::int32_t last) {
        return std::max(by_node_.highest_remaining(last, removed_),
                        by_node_.highest_remaining(first, removed_));
    }

    ChainEdge take(std::int64_t index) {
        removed_[index] = true;
        --count_;
        return edges_[index];
    }

private:
    const std::vector<ChainEdge>& edges_;
    std::vector<bool> removed_;
    EdgesByNode by_node_;
    std::int64_t last_;
    std::size_t count_;
};

// The rules in their order of priority: an edge that starts or ends at the
// chain's last node goes behind it, otherwise one that ends or starts at the
// first node goes in front.
void join(std::deque<ChainEdge>& chain, ChainEdge edge) {
    const std::int32_t first = chain.front().from, last = chain.back().to;
    if (last == edge.from)
        chain.push_back(edge);
    else if (last == edge.to)
        chain.push_back({edge.to, edge.from});
    else if (first == edge.to)
        chain.push_front(edge);
    else
        chain.push_front({edge.to, edge.from});
}

std::vector<std::int32_t> loop_of(const std::deque<ChainEdge>& chain) {
    std::vector<std::int32_t> loop;
    loop.reserve(chain.size());
    for (const ChainEdge& edge : chain) loop.push_back(edge.from);
    return loop;
}

}  // namespace

std::vector<std::vector<std::int32_t>> chain_outlines(const std::vector<ChainEdge>& boundary) {
    std::vector<std::vector<std::int32_t>> loops;
    if (boundary.empty()) return loops;

    RemainingEdges remaining(boundary);
    std::deque<ChainEdge> chain{remaining.take_last()};
    while (!remaining.empty()) {
        const std::int64_t next = remaining.nearest_end_touching(chain.front().from, chain.back().to);
        if (next != none) join(chain, remaining.take(next));

        if (chain.back().to == chain.front().from) {
            loops.push_back(loop_of(chain));
            chain.clear();
            if (!remaining.empty()) chain.push_back(remaining.take_last());
        } else if (next == none) {
            // Nothing can extend the chain: it cannot close, so it is no loop.
            chain.assign(1, remaining.take_last());
        }
    }
    return loops;
}

}  // namespace tessarin::model::fea
