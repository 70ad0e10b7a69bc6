/*
 * Defines the steps every demo shares and the loop that runs a list of steps against one
 * DemoState. Each step is a label, an operation name and a function that makes its call through
 * the state. Steps pass data to each other only through the state. So the project instance id that
 * the opening step sets, and the ids later steps read back, must be filled in before any step that
 * uses them runs.
 */
#include "demo_steps.h"

#include "call_errors.h"
#include "demo_model.h"
#include "project_manager_types.h"
#include "project_service_services.h"

namespace feactl {
namespace {

namespace fea = tessarin::model::fea;

// index counts from 0 but is shown from 1: the third of four steps reads "step 3/4 (find the run's
// id, count)".
std::string step_label(std::size_t index, std::size_t total, const Step& step) {
  return "step " + std::to_string(index + 1) + "/" + std::to_string(total) + " (" + step.what + ", " +
         step.operation + ")";
}

Step open_project_step(const std::string& project_file) {
  return {"open the project", "open", [project_file](DemoState& state, const char* op) {
            tessarin::model::OpenProjectRequest request;
            request.filename = project_file;
            // This call goes to the project manager's global instance because state.project is
            // still empty; the instance id it returns is where every later state.call is sent.
            state.project = feactl::call<tessarin::model::OpenProjectResponse>(
                                state.client, fea::ProjectManager_Metadata::GlobalInstanceID, op, request,
                                state.encoding)
                                .instance_id;
            return state.project;
          }};
}

// add_db_log does not return the new row's id; rows are numbered from 1 and
// never deleted, so the count is the id of the newest.
Step find_run_id_step() {
  return {"find the run's id", "count", [](DemoState& state, const char* op) {
            fea::CountRequest request;
            request.table = "db_log";
            const auto reply = state.call<fea::CountReply>(op, request);
            // The call itself went through, so this fault is reported with status 200 and the
            // server's error text.
            if (!reply.error.empty()) throw CallFailed(200, "operation_failed", reply.error);
            state.calculation_run_id = static_cast<std::int32_t>(reply.count);
            return "run " + std::to_string(state.calculation_run_id);
          }};
}

}  // namespace

std::vector<Step> first_steps(const std::string& project_file) {
  return {
      open_project_step(project_file),
      store<tessarin::GenericReply>("record the calculation run", "add_db_log", demo::calculation_run),
      find_run_id_step(),
      {"add the load cases", "add_loadcases",
       [](DemoState& state, const char* op) {
         // Uses the id found by the previous step, so this entry must stay after find_run_id_step.
         state.call<tessarin::GenericReply>(op, demo::load_cases(state.calculation_run_id));
         return stored();
       }},
  };
}

Step find_line_ids_step() {
  return {"find the lines' entity ids", "get_objects_id", [](DemoState& state, const char* op) {
            fea::GET_ALL_ENTITIES_ID request;
            request.type = demo::entity_type_line;
            // Cleared first so the map holds only what this reply lists.
            state.line_ids.clear();
            for (const auto& entity : state.call<fea::ALL_ENTITIES_ID>(op, request).entities)
              state.line_ids[entity.no] = entity.id;
            if (state.line_ids.empty()) throw CallFailed(200, "operation_failed", "no line was listed");
            return std::to_string(state.line_ids.size()) + " lines";
          }};
}

void run_steps(DemoState& state, const std::vector<Step>& steps, std::ostream& progress) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Step& step = steps[i];
    std::string summary;
    try {
      // The step receives its own operation name, the same one its label shows.
      summary = step.run(state, step.operation);
    } catch (const CallFailed& e) {
      // The specific handlers come first, so these errors are rethrown with their own type and
      // status, and any other exception becomes a bad_reply CallFailed.
      throw CallFailed(e.status(), e.type(), step_label(i, steps.size(), step) + " failed: " + e.what());
    } catch (const CannotConnect& e) {
      throw CannotConnect(step_label(i, steps.size(), step) + " failed: " + e.what());
    } catch (const std::exception& e) {
      // An undecodable reply: the server spoke, but not this protocol.
      throw CallFailed(200, "bad_reply", step_label(i, steps.size(), step) + " failed: " + e.what());
    }
    // A progress line is written only after a step has succeeded.
    progress << step_label(i, steps.size(), step) << ": " << summary << std::endl;
  }
}

}  // namespace feactl
