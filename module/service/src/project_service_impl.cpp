/*
 * Serves one project through a ProjectConnection. context() builds a Call for each request,
 * holding a connection use and the ProjectContext made on it. Snapshots and resets take a Call
 * like any operation, so they get the same refusal once close_for_good has set its flag.
 */
#include "tessarin/model/fea/service/project_service_impl.h"

#include "qor/log/escaped.h"
#include "qor/log/global_log.h"
#include "qor/rpc4/errors.h"
#include "qor/rpc4/path_policy.h"
#include "tessarin/model/fea/service/clear_tables.h"
#include "tessarin/model/fea/service/project_name.h"
#include "tessarin/model/fea/service/project_schema.h"

namespace tessarin::model::fea {

// instance_id_ is declared before connection_, so it is set from id() before the connection is
// given it.
Project_Service_Impl::Project_Service_Impl(std::size_t index, const std::string& filename, ProjectFile file,
                                           std::shared_ptr<OpenConnectionLimit> limit)
    : Project_Service(Project_Metadata::GlobalInstanceID + ":" + std::to_string(index)),
      filename(filename),
      project_name(project_name_of(filename)),
      instance_id_(id()),
      connection_(instance_id_, filename, std::move(file.session), std::move(limit)) {
    QOR_LOG(qor::log::info) << "Project_Service_Impl";
    // The name is escaped so that control characters in it cannot break the log line.
    QOR_LOG(qor::log::info) << qor::log::escape_control_characters(filename)
                            << ": exists=" << (file.existed ? 1 : 0);
}

Project_Service_Impl::Project_Service_Impl(std::size_t index, const std::string& filename)
    : Project_Service_Impl(index, filename, open_project_file(filename), nullptr) {}

Project_Service_Impl::Call Project_Service_Impl::context() {
    if (closed_for_good_)
        throw qor::rpc4::NotFound("Project removed from this server: " + qor::rpc4::without_projects_folder(filename));
    ProjectConnection::Use use = connection_.use();
    Poco::Data::Session& session = use.session();
    StatementCache* statements = use.statements();
    return {std::move(use), {instance_id_, filename, project_name, session, statements}};
}

std::unique_ptr<DatabaseSnapshot> Project_Service_Impl::begin_snapshot(const std::filesystem::path& target) {
    return std::make_unique<DatabaseSnapshot>(context(), target);
}

bool Project_Service_Impl::snapshot_step(DatabaseSnapshot& snapshot) { return snapshot.step(context()); }

void Project_Service_Impl::close_for_good() {
    // The flag is set before the close, so context() refuses a later call instead of handing out
    // the closed connection.
    closed_for_good_ = true;
    connection_.close();
    QOR_LOG(qor::log::info) << instance_id_ << ": closed for good";
}

void Project_Service_Impl::reset_database(const std::optional<ClearProjectRequest>& request) {
    // The Call lives until the method returns, keeping the connection held through the whole clear
    // or rebuild.
    const Call call = context();
    if (request && !request->reset_schema) {
        clear_tables(call.context.session, *request);
    } else {
        create_project_schema(call);
    }
}

}  // namespace tessarin::model::fea
