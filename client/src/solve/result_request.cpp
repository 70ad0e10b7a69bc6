/*
 * Flattens a solution into one AddResultRequest. For each load case it adds one node result per
 * node that a beam or shell uses, then two beam results per beam, one at each end. Load cases are
 * written under the caller's ids, indexed like model.load_cases, and elements under their model
 * numbers.
 */
#include "result_request.h"

namespace feasolve {

namespace fea = tessarin::model::fea;

fea::AddResultRequest result_request(const AnalysisModel& model, const Solution& solution,
                                     const std::vector<std::int32_t>& load_case_ids) {
  // Nodes that no beam or shell uses get no result row at all.
  std::vector<bool> in_structure(model.nodes.size(), false);
  for (const auto& beam : model.beams) in_structure[beam.start] = in_structure[beam.end] = true;
  for (const auto& shell : model.shells)
    for (std::size_t n : shell.nodes) in_structure[n] = true;

  fea::AddResultRequest request;
  for (std::size_t k = 0; k < model.load_cases.size(); ++k) {
    for (std::size_t n = 0; n < model.nodes.size(); ++n) {
      if (!in_structure[n]) continue;
      const NodeMotion& motion = solution.nodes[k][n];
      fea::NodeResult result;
      result.element = model.nodes[n].number;
      result.lc = load_case_ids[k];
      result.ux = motion.displacement.x;
      result.uy = motion.displacement.y;
      result.uz = motion.displacement.z;
      result.urx = motion.rotation.x;
      result.ury = motion.rotation.y;
      result.urz = motion.rotation.z;
      // Reaction fields are filled only at supported nodes and left unset elsewhere.
      if (model.nodes[n].supported()) {
        result.px = motion.force.x;
        result.py = motion.force.y;
        result.pz = motion.force.z;
        result.mx = motion.moment.x;
        result.my = motion.moment.y;
        result.mz = motion.moment.z;
        result.mb = 0.0;  // the reactions are stored only with a warping value; there is none
      }
      request.node_results.push_back(std::move(result));
    }
    for (std::size_t b = 0; b < model.beams.size(); ++b) {
      const AnalysisBeam& beam = model.beams[b];
      for (int end = 0; end < 2; ++end) {
        const SectionForces& f = solution.beams[k][b][end];
        fea::BeamResult result;
        result.element = beam.number;
        result.lc = load_case_ids[k];
        result.entity_id = beam.entity_id;
        // x is measured along the beam itself, from 0 to its length, while s is the station along
        // the whole line; xn is 0 at the start end and 1 at the far end.
        result.x = end == 0 ? 0.0 : beam.length();
        result.xn = end;
        result.s = end == 0 ? beam.s_start : beam.s_end;
        result.n = f.n;
        result.shear_force_y = f.vy;
        result.shear_force_z = f.vz;
        result.torsional_moment = f.mt;
        result.bending_moment_y = f.my;
        result.bending_moment_z = f.mz;
        request.beam_results.push_back(std::move(result));
      }
    }
  }
  return request;
}

}  // namespace feasolve
