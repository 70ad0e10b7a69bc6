#include "demo.h"

#include <functional>
#include <vector>

#include "call_errors.h"
#include "demo_model.h"
#include "project_manager_types.h"
#include "project_service_services.h"

namespace feactl {
namespace {

namespace fea = tessarin::model::fea;

struct DemoState {
  RpcClient& client;
  Encoding encoding;
  std::string project;
  std::int32_t calculation_run_id = 0;
  std::int32_t edge_beam_entity_id = 0;

  template <typename Reply, typename Request>
  Reply call(const std::string& operation, const Request& request) {
    return feactl::call<Reply>(client, project, operation, request, encoding);
  }
};

struct Step {
  const char* what;
  const char* operation;
  // Returns a few words on what came back, for the progress line.
  std::function<std::string(DemoState&, const char* operation)> run;
};

std::string stored() { return "stored"; }

template <typename Reply, typename Request>
Step store(const char* what, const char* operation, Request (*build)()) {
  return {what, operation, [build](DemoState& state, const char* op) {
            state.call<Reply>(op, build());
            return stored();
          }};
}

std::vector<Step> demo_steps(const std::string& project_file) {
  return {
      {"open the project", "open",
       [project_file](DemoState& state, const char* op) {
         tessarin::model::OpenProjectRequest request;
         request.filename = project_file;
         state.project = feactl::call<tessarin::model::OpenProjectResponse>(
                             state.client, fea::ProjectManager_Metadata::GlobalInstanceID, op, request,
                             state.encoding)
                             .instance_id;
         return state.project;
       }},
      store<tessarin::GenericReply>("record the calculation run", "add_db_log", demo::calculation_run),
      // add_db_log does not return the new row's id; rows are numbered from 1
      // and never deleted, so the count is the id of the newest.
      {"find the run's id", "count",
       [](DemoState& state, const char* op) {
         fea::CountRequest request;
         request.table = "db_log";
         const auto reply = state.call<fea::CountReply>(op, request);
         if (!reply.error.empty()) throw CallFailed(200, "operation_failed", reply.error);
         state.calculation_run_id = static_cast<std::int32_t>(reply.count);
         return "run " + std::to_string(state.calculation_run_id);
       }},
      {"add the load cases", "add_loadcases",
       [](DemoState& state, const char* op) {
         state.call<tessarin::GenericReply>(op, demo::load_cases(state.calculation_run_id));
         return stored();
       }},
      {"add the material", "create_material",
       [](DemoState& state, const char* op) {
         const auto ref = state.call<fea::MaterialRef>(op, demo::concrete());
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
      {"find the edge beam's entity id", "get_objects_id",
       [](DemoState& state, const char* op) {
         fea::GET_ALL_ENTITIES_ID request;
         request.type = demo::entity_type_line;
         for (const auto& entity : state.call<fea::ALL_ENTITIES_ID>(op, request).entities)
           if (entity.guid == demo::edge_beam_guid()) state.edge_beam_entity_id = entity.id;
         if (state.edge_beam_entity_id == 0)
           throw CallFailed(200, "operation_failed", "the edge beam line was not listed");
         return "id " + std::to_string(state.edge_beam_entity_id);
       }},
      store<tessarin::GenericReply>("add the finite elements", "add_finite_elements", demo::finite_elements),
      {"add the results", "add_result",
       [](DemoState& state, const char* op) {
         state.call<tessarin::GenericReply>(op, demo::results(state.edge_beam_entity_id));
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
         query.object_id = std::to_string(demo::slab_area);
         query.mesh_type = 2;
         const auto reply = state.call<fea::MeshQueryResponse>(op, query);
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
  };
}

std::string step_label(std::size_t index, std::size_t total, const Step& step) {
  return "step " + std::to_string(index + 1) + "/" + std::to_string(total) + " (" + step.what + ", " +
         step.operation + ")";
}

}  // namespace

DemoResult run_demo(RpcClient& client, const std::string& project_file, std::ostream& progress,
                    Encoding encoding) {
  DemoState state{client, encoding, {}};
  const auto steps = demo_steps(project_file);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    std::string summary;
    try {
      summary = step.run(state, step.operation);
    } catch (const CallFailed& e) {
      throw CallFailed(e.status(), e.type(), step_label(i, steps.size(), step) + " failed: " + e.what());
    } catch (const CannotConnect& e) {
      throw CannotConnect(step_label(i, steps.size(), step) + " failed: " + e.what());
    } catch (const std::exception& e) {
      // An undecodable reply: the server spoke, but not this protocol.
      throw CallFailed(200, "bad_reply", step_label(i, steps.size(), step) + " failed: " + e.what());
    }
    progress << step_label(i, steps.size(), step) << ": " << summary << std::endl;
  }
  return {state.project};
}

}  // namespace feactl
