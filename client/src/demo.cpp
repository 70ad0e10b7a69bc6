/*
 * Runs the end-to-end demo against a server. demo_steps() appends steps to the shared first steps,
 * and each step calls one operation through DemoState and returns a short summary text. run_demo
 * sets the project on the client, runs the steps in order with progress output, and returns the
 * project held in the state. Later steps depend on earlier ones, so the order of the list matters.
 */
#include "demo.h"

#include <vector>

#include "call_errors.h"
#include "demo_model.h"
#include "demo_steps.h"

namespace feactl {
namespace {

namespace fea = tessarin::model::fea;

std::vector<Step> demo_steps(const std::string& project_file) {
  // find_line_ids_step must run before "add the results", which looks up the edge beam in
  // state.line_ids.
  std::vector<Step> steps = first_steps(project_file);
  steps.insert(steps.end(), {
      {"add the material", "create_material",
       [](DemoState& state, const char* op) {
         const auto ref = state.call<fea::MaterialRef>(op, demo::concrete());
         // A reply without a uid is reported with stored() instead of an id.
         return ref.uid.is_nothing() ? stored() : "uid " + ref.uid.value();
       }},
      {"add the cross section", "create_cross_section",
       [](DemoState& state, const char* op) {
         const auto created = state.call<fea::CrossSectionCreated>(op, demo::edge_beam_section_values());
         return "id " + std::to_string(created.id);
       }},
      store<tessarin::GenericReply>("add the section outline", "upsert_cross_section_geometry",
                                    demo::edge_beam_section_outline),
      store<tessarin::GenericReply>("add the entities", "add_object", demo::entities),
      find_line_ids_step(),
      store<tessarin::GenericReply>("add the finite elements", "add_finite_elements", demo::finite_elements),
      {"add the results", "add_result",
       [](DemoState& state, const char* op) {
         const auto edge_beam = state.line_ids.find(demo::edge_beam_line);
         if (edge_beam == state.line_ids.end())
           throw CallFailed(200, "operation_failed", "the edge beam line was not listed");
         state.call<tessarin::GenericReply>(op, demo::results(edge_beam->second));
         return stored();
       }},
      {"add a view", "create_view",
       [](DemoState& state, const char* op) {
         const auto ref = state.call<fea::ViewRef>(op, demo::overview());
         return ref.id.is_nothing() ? stored() : "id " + std::to_string(ref.id.value());
       }},
      {"add a flow", "put_flow",
       [](DemoState& state, const char* op) {
         state.call<tessarin::dataflow::PutFlowResult>(op, demo::post_processing_flow());
         return stored();
       }},
      {"draw the slab", "get_mesh",
       [](DemoState& state, const char* op) {
         fea::MeshQuery query;
         // The slab is named by its number converted to text.
         query.object_id = std::to_string(demo::slab_area);
         query.mesh_type = 2;
         const auto reply = state.call<fea::MeshQueryResponse>(op, query);
         // The reported count is vertices.size() divided by three, so 36 entries give "12
         // triangles".
         return std::to_string(reply.mesh.vertices.size() / 3) + " triangles";
       }},
      {"draw the beams", "get_mesh_for_beams",
       [](DemoState& state, const char* op) {
         fea::MeshQuery query;
         query.mesh_type = 2;
         const auto reply = state.call<fea::MeshQueryResponse>(op, query);
         return std::to_string(reply.mesh.vertices.size() / 3) + " triangles";
       }},
      {"read the beam forces", "get_object_result",
       [](DemoState& state, const char* op) {
         fea::GetEntityResultRequest request;
         request.guid = demo::edge_beam_guid();
         request.loadcase = demo::dead_load;
         return std::to_string(state.call<fea::ForcesResultReply>(op, request).forces.size()) + " sections";
       }},
      {"export the input decks", "export_jobdeck",
       [](DemoState& state, const char* op) {
         fea::ExportJobdeckRequest request;
         request.with_mesh = true;
         std::string names;
         for (const auto& file : state.call<fea::JobdeckFiles>(op, request).files)
           names += (names.empty() ? "" : ", ") + file.name;
         return names;
       }},
  });
  return steps;
}

}  // namespace

DemoResult run_demo(RpcClient& client, const std::string& project_file, std::ostream& progress,
                    Encoding encoding) {
  // The project is set on the client before DemoState is built and any step runs.
  client.set_project(project_file);
  DemoState state(client, encoding);
  run_steps(state, demo_steps(project_file), progress);
  // The result carries state.project as the steps left it.
  return {state.project};
}

}  // namespace feactl
