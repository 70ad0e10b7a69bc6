/*
 * Runs ccx once for node motions and reactions and, when the model has beams, once more for
 * section forces. Those are read at each beam's midpoint node and turned into forces at both ends
 * together with the beam's loads of that case. A model without beams gets one empty beam list per
 * load case. Runtime errors become SolverFailed, and every number is checked to be finite before
 * the solution is returned.
 */
#include "solution.h"

#include <cmath>

#include "ccx_deck.h"
#include "ccx_run.h"
#include "frd_results.h"

namespace feasolve {
namespace {

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finite(const SectionForces& f) {
  return std::isfinite(f.n) && std::isfinite(f.vy) && std::isfinite(f.vz) && std::isfinite(f.mt) &&
         std::isfinite(f.my) && std::isfinite(f.mz);
}

FrdResults run(const AnalysisModel& model, DeckOutput output) {
  const std::string frd = run_ccx(ccx_deck(model, output));
  try {
    // A result file that read_frd cannot parse becomes a SolverFailed naming the file as the
    // cause.
    return read_frd(frd);
  } catch (const std::runtime_error& e) {
    throw SolverFailed(std::string("ccx wrote a result file that cannot be read: ") + e.what());
  }
}

}  // namespace

Solution solve(const AnalysisModel& model) {
  Solution solution;
  try {
    solution.nodes = node_motions(model, run(model, DeckOutput::expanded_nodes));
    if (!model.beams.empty()) {
      const FrdResults sections = run(model, DeckOutput::section_forces);
      const DeckNumbers numbers{model.nodes.size(), model.beams.size()};
      for (std::size_t step = 0; step < model.load_cases.size(); ++step) {
        // Result blocks are taken by load case index, step k standing for the model's k-th load
        // case.
        const NodeValues& forces = sections.block(step, "STRESS");
        auto& beams = solution.beams.emplace_back();
        for (std::size_t b = 0; b < model.beams.size(); ++b) {
          const auto found = forces.find(numbers.midpoint(b));
          if (found == forces.end()) throw SolverFailed("ccx wrote no section forces for beam " +
                                                        std::to_string(model.beams[b].number));
          beams.push_back(beam_end_forces(model.beams[b], model.load_cases[step].beam_loads[b], found->second));
        }
      }
    } else {
      solution.beams.resize(model.load_cases.size());
    }
  } catch (const SolverFailed&) {
    // A SolverFailed passes on unchanged; any other runtime_error below becomes one with the same
    // message.
    throw;
  } catch (const std::runtime_error& e) {
    throw SolverFailed(e.what());
  }
  for (const auto& step : solution.nodes)
    for (const auto& motion : step)
      if (!finite(motion.displacement) || !finite(motion.rotation) || !finite(motion.force) || !finite(motion.moment))
        throw SolverFailed("ccx returned numbers that are not finite");
  for (const auto& step : solution.beams)
    for (const auto& ends : step)
      if (!finite(ends[0]) || !finite(ends[1])) throw SolverFailed("ccx returned section forces that are not finite");
  return solution;
}

}  // namespace feasolve
