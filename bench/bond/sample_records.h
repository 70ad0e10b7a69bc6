// The records the codec benchmark encodes and decodes, built once with
// values shaped like a real model's: node positions on a grid with
// fractional offsets, structural lines with a member, a few straight pieces
// and a handful of typed properties.
#pragma once

#include <cstddef>
#include <vector>

#include "model_fea_types.h"

namespace fea_bench {

std::vector<tessarin::model::fea::FENode> make_nodes(std::size_t count);
std::vector<tessarin::model::fea::Entity> make_structural_lines(std::size_t count);

}  // namespace fea_bench
