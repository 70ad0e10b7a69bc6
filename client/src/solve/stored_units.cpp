/*
 * Checks a stored material and converts it to kN and m; the first failed check fills problem and
 * returns at once, before any value is converted.
 */
#include "stored_units.h"

#include <optional>

namespace feasolve {

ConvertedMaterial to_analysis_material(const StoredMaterial& stored) {
  ConvertedMaterial converted;
  AnalysisMaterial& m = converted.material;
  m.name = stored.name;
  // Written as a negation so that a NaN emod is refused too.
  if (!(stored.emod > 0)) {
    converted.problem = "needs a positive emod";
    return converted;
  }
  std::optional<double> poisson = stored.mue;
  // Example: emod 210000 and gmod 80769 give 210000 / 161538 − 1 ≈ 0.30.
  if (!poisson && stored.gmod > 0) poisson = stored.emod / (2 * stored.gmod) - 1;
  if (!poisson) {
    converted.problem = "needs mue, or gmod to derive it from";
    return converted;
  }
  if (!(*poisson > -1 && *poisson < 0.5)) {
    converted.problem = "Poisson's ratio " + std::to_string(*poisson) + " is outside (-1, 0.5)";
    return converted;
  }
  if (stored.rho < 0) {
    converted.problem = "rho is negative";
    return converted;
  }
  m.elasticity = stored.emod * kilonewtons_per_square_metre_per_megapascal;
  m.poisson = *poisson;
  // Example: rho 7850 gives 7850 · 9.80665 / 1000 ≈ 76.98 kN/m³.
  m.weight_density = stored.rho * standard_gravity / 1000.0;  // kg/m³ -> kN/m³
  return converted;
}

}  // namespace feasolve
