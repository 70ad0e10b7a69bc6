// A model of the size engineers work with, as the requests that build it: a
// floor slab of 84 m x 76 m at 3.5 m, meshed with 0.25 m quads (100,608 of
// them) in four areas, two of which have a 4 m x 12 m opening; 440 columns on
// a 4 m grid with pinned feet; beams along every 2 m line of the slab in both
// directions (I-sections on the column lines, rectangles between), cut where
// an opening is; the small demo's calculation run and load cases (dead load,
// and a live load on two of the areas), with forces on every line and
// displacements of every node; three views.
//
// The numbers follow from the grid, so the same model is built every time.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "model_fea_types.h"
#include "project_service_types.h"
#include "tessarin_types.h"

namespace feactl::large {

namespace fea = tessarin::model::fea;

std::vector<fea::CreateCrossSection> section_values();
std::vector<tessarin::PutObject<fea::CrossSectionGeometry>> section_outlines();
fea::CREATE entities();
fea::AddFiniteElements finite_elements();
// `line_ids`: entity row id by line number.
fea::AddResultRequest results(const std::map<std::int32_t, std::int32_t>& line_ids);
std::vector<fea::View> views();

}  // namespace feactl::large
