/*
 * Builds the large demo's step list, which extends first_steps with the large model's sections,
 * outlines, entities, finite elements, results and views, and runs it through the client. Each
 * step pairs a description with an operation name and a lambda that sends requests for that
 * operation through DemoState and returns a summary for the progress output. Steps run in list
 * order. The results step reads state.line_ids, so it comes after the entities and
 * find_line_ids_step.
 */
#include <vector>

#include "demo.h"
#include "demo_model.h"
#include "demo_steps.h"
#include "large_model.h"

namespace feactl {
namespace {

namespace fea = tessarin::model::fea;

std::vector<Step> large_demo_steps(const std::string& project_file) {
  std::vector<Step> steps = first_steps(project_file);
  steps.insert(steps.end(), {
      {"add the cross sections", "create_cross_section",
       [](DemoState& state, const char* op) {
         // Each section goes in its own request; the reported count comes from a second call of
         // section_values, which builds the same three.
         for (const auto& request : large::section_values()) state.call<fea::CrossSectionCreated>(op, request);
         return std::to_string(large::section_values().size()) + " stored";
       }},
      {"add the section outlines", "upsert_cross_section_geometry",
       [](DemoState& state, const char* op) {
         for (const auto& put : large::section_outlines()) state.call<tessarin::GenericReply>(op, put);
         return stored();
       }},
      {"add the entities", "add_object",
       [](DemoState& state, const char* op) {
         // One request carries the column supports, the structural lines and the slab areas.
         const auto request = large::entities();
         state.call<tessarin::GenericReply>(op, request);
         return std::to_string(request.entities.size()) + " stored";
       }},
      find_line_ids_step(),
      {"add the finite elements", "add_finite_elements",
       [](DemoState& state, const char* op) {
         // One request carries the whole mesh, so its summary reports the node, quad and beam
         // counts.
         const auto request = large::finite_elements();
         state.call<tessarin::GenericReply>(op, request);
         return std::to_string(request.nodes.size()) + " nodes, " + std::to_string(request.quads.size()) +
                " quads, " + std::to_string(request.beams.size()) + " beams";
       }},
      {"add the results", "add_result",
       [](DemoState& state, const char* op) {
         // large::results looks up every line number in line_ids with at(), so a line missing
         // there throws.
         const auto request = large::results(state.line_ids);
         state.call<tessarin::GenericReply>(op, request);
         return std::to_string(request.node_results.size()) + " node and " +
                std::to_string(request.beam_results.size()) + " beam results";
       }},
      {"add the views", "create_view",
       [](DemoState& state, const char* op) {
         // The three views are created one request each, after all model data is in place.
         for (const auto& view : large::views()) state.call<fea::ViewRef>(op, view);
         return std::to_string(large::views().size()) + " stored";
       }},
  });
  return steps;
}

}  // namespace

DemoResult run_large_demo(RpcClient& client, const std::string& project_file, std::ostream& progress) {
  // The project header lets a proxy send every call of the demo to the node that owns
  // project_file.
  client.set_project(project_file);
  // Compact Binary: the elements and results are tens of megabytes as JSON.
  DemoState state(client, Encoding::compact_binary_v2);
  run_steps(state, large_demo_steps(project_file), progress);
  return {state.project};
}

}  // namespace feactl
