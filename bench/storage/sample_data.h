// The rows the benchmarks write: a regular mesh and point entities, numbered
// from 1 as a model would number them.
#pragma once

#include <cstdint>
#include <vector>

#include <bond/ext/bytes.h>

#include "model_fea_types.h"

namespace storage_bench {

tessarin::model::fea::AddFiniteElements mesh(int nodes, int quads, int beams);
tessarin::model::fea::CREATE entities(int count);

// Each record as the raw column stores it, encoded before an anchor's clock
// starts.
template <typename T>
std::vector<std::vector<uint8_t>> encoded(const std::vector<T>& records) {
    std::vector<std::vector<uint8_t>> bytes;
    bytes.reserve(records.size());
    for (const T& record : records) {
        bond::blob blob = bond::to_compact_binary(record);
        bytes.emplace_back(blob.data(), blob.data() + blob.size());
    }
    return bytes;
}

}  // namespace storage_bench
