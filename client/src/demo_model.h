// A small but complete structural model, as the requests that build it: a
// 3 m x 3 m slab meshed with 3 x 3 quads whose middle one is left out for an
// opening, an edge beam with a rectangular section along y = 0, two load cases
// of one calculation run, node and beam results, a concrete material, a view
// and a dataflow graph.
#pragma once

#include <cstdint>

#include "dataflow_types.h"
#include "model_fea_types.h"
#include "project_service_types.h"
#include "tessarin_types.h"

namespace feactl::demo {

namespace fea = tessarin::model::fea;

constexpr int slab_area = 1;           // the area's entity number, which its quads name
constexpr int edge_beam_line = 1;      // the line's entity number, which its beams name
constexpr int entity_type_line = 1;    // entity `type` values: 0 point, 1 line, 2 area
constexpr int edge_beam_section = 1;
constexpr int dead_load = 1;           // load case ids; results refer to them
constexpr int live_load = 2;
constexpr int node_count = 16;
constexpr int quad_count = 8;
constexpr int beam_count = 3;
constexpr int entity_count = 6;        // 4 corner points, the beam line, the slab

fea::AddDBLog calculation_run();
fea::AddLoadcasesRequest load_cases(std::int32_t calculation_run_id);
fea::Material concrete();
fea::CreateCrossSection edge_beam_section_values();
tessarin::PutObject<fea::CrossSectionGeometry> edge_beam_section_outline();
fea::CREATE entities();
fea::AddFiniteElements finite_elements();
// Results name the beam's structural line by its entity row id, which only
// the server knows.
fea::AddResultRequest results(std::int32_t edge_beam_entity_id);
fea::View overview();
tessarin::dataflow::PutFlow post_processing_flow();

// The guid under which the edge beam line is stored.
const char* edge_beam_guid();

}  // namespace feactl::demo
