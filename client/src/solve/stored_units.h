// The units of the stored model and how fea-solve turns them into the one
// consistent set the solver computes in (kN, m): moduli are stored in MPa
// (N/mm²), densities in kg/m³, lengths and section values in m.
#pragma once

#include <string>

#include "analysis_model.h"

namespace feasolve {

constexpr double kilonewtons_per_square_metre_per_megapascal = 1000.0;
constexpr double standard_gravity = 9.80665;  // m/s²

struct ConvertedMaterial {
  AnalysisMaterial material;
  std::string problem;  // empty when the material can be used
};

// Poisson's ratio is `mue` where it is stored, else follows from E and G.
ConvertedMaterial to_analysis_material(const StoredMaterial& stored);

}  // namespace feasolve
