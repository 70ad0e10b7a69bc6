// The service of one open project: it holds the project's database
// connection, and answers every per-project operation.
//
// The operations themselves are free functions of their areas that work on a
// ProjectContext; this class only hands them its connection (see
// project_service_operations.cpp), held for the length of the call, so that
// the bound on open projects never closes it under a call.
#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "project_service_services.h"
#include "tessarin/model/fea/service/project_file.h"
#include "tessarin/model/fea/storage/database_snapshot.h"
#include "tessarin/model/fea/storage/open_connection_limit.h"
#include "tessarin/model/fea/storage/project_connection.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// Final because the base destructor is not virtual: the manager's shared
// pointer deletes through this type.
class Project_Service_Impl final : public Project_Service {
public:
    // Serves `file`, opened on `filename` by open_project_file. With a
    // `limit`, the connection counts against it and may be closed between
    // calls. The id ends in ":" and `index`.
    Project_Service_Impl(std::size_t index, const std::string& filename, ProjectFile file,
                         std::shared_ptr<OpenConnectionLimit> limit);
    // Opens (or creates) the file itself, and keeps it open.
    Project_Service_Impl(std::size_t index, const std::string& filename);

    void clear(ClearProjectRequest request, tessarin::GenericReply& reply) override;
    void add_object(CREATE request, tessarin::GenericReply& reply) override;
    void get_objects(GET_ALL_ENTITIES request, ALL_ENTITIES& reply) override;
    void get_objects_id(GET_ALL_ENTITIES_ID request, ALL_ENTITIES_ID& reply) override;
    void get_object_result(GetEntityResultRequest request, ForcesResultReply& reply) override;
    void get_objects_results(GetEntitiesResultsRequest request, EntitiesForcesResultsReply& reply) override;
    void create_material(Material request, MaterialRef& reply) override;
    void update_material(Material request, tessarin::GenericReply& reply) override;
    void delete_material(MaterialRef request, tessarin::GenericReply& reply) override;
    void get_material(MaterialRef request, Material& reply) override;
    void try_get_material(MaterialRef request, tessarin::OptionalValue<Material>& reply) override;
    void list_materials(ListMaterials request, tessarin::Batch<Material>& reply) override;
    void add_loadcases(AddLoadcasesRequest request, tessarin::GenericReply& reply) override;
    void get_loadcases(GetLoadcaseInfoRequest request, LoadcaseInfoReply& reply) override;
    void get_loadcases_ext(GetLoadcaseExtInfoRequest request, LoadcaseExtInfoReply& reply) override;
    void add_designcase(AddDesignCaseInfoRequest request, AddDesignCaseInfoReply& reply) override;
    void get_designcase(GetDesignCaseInfoRequest request, DesignCaseInfoReply& reply) override;
    void create_cross_section(CreateCrossSection request, CrossSectionCreated& reply) override;
    void get_cross_section(GetCrossSectionRequest request, CrossSectionReply& reply) override;
    void upsert_cross_section_geometry(tessarin::PutObject<CrossSectionGeometry> request, tessarin::GenericReply& reply) override;
    void log(LogEntry request, tessarin::GenericReply& reply) override;
    void export_jobdeck(ExportJobdeckRequest request, JobdeckFiles& reply) override;
    void add_finite_elements(AddFiniteElements request, tessarin::GenericReply& reply) override;
    void add_result(AddResultRequest request, tessarin::GenericReply& reply) override;
    void get_mesh(MeshQuery request, MeshQueryResponse& reply) override;
    void query_table(table::GET_TABLE request, table::TABLE& reply) override;
    void query_value(table::GET_TABLE request, tessarin::Variant& reply) override;
    void create_view(View request, ViewRef& reply) override;
    void update_view(View request, tessarin::GenericReply& reply) override;
    void delete_view(ViewRef request, tessarin::GenericReply& reply) override;
    void get_view(ViewRef request, View& reply) override;
    void try_get_view(ViewRef request, tessarin::OptionalValue<View>& reply) override;
    void list_views(ListViews request, tessarin::Batch<View>& reply) override;
    void get_mesh_for_beams(MeshQuery request, MeshQueryResponse& reply) override;
    void put_flow(dataflow::PutFlow request, dataflow::PutFlowResult& reply) override;
    void get_flow(dataflow::GetFlow request, dataflow::GetFlowResult& reply) override;
    void list_flows(dataflow::ListFlows request, dataflow::ListFlowsResult& reply) override;
    void add_access_infos(AddAccessInfosRequest request, tessarin::GenericReply& reply) override;
    void add_db_log(AddDBLog request, tessarin::GenericReply& reply) override;
    void get_db_log(GetDBLog request, DBLogReply& reply) override;
    void count(CountRequest request, CountReply& reply) override;

    // Recreates the whole schema when there is no request or it asks for
    // reset_schema; otherwise empties the table groups the request names.
    // Either is one unit: when any step fails, the file is as it was.
    void reset_database(const std::optional<ClearProjectRequest>& request);

    // A copy of the project file into `target`, taken on the project's own
    // connection: begun and then stepped between calls, like a call each
    // (database_snapshot.h). No operation of the service: the server's
    // snapshot route reaches it through the plug-in.
    std::unique_ptr<DatabaseSnapshot> begin_snapshot(const std::filesystem::path& target);
    bool snapshot_step(DatabaseSnapshot& snapshot);

    // Closes the project's file for good, for its removal: every later call
    // is refused with NotFound, and the file is never opened (or made) again
    // through this service. Run it between calls (Registry::run).
    void close_for_good();

    const std::string filename;
    const std::string project_name;

private:
    // One call's context, on a connection held until the call ends: made as
    // a temporary in the statement that hands it to the operation, it lives
    // to the end of that statement, which is the whole call.
    struct Call {
        ProjectConnection::Use use;
        ProjectContext context;
        operator const ProjectContext&() const { return context; }
    };
    Call context();

    // Log lines and operations need the id as a string that outlives them;
    // the base only hands out copies.
    const std::string instance_id_;
    ProjectConnection connection_;
    std::atomic<bool> closed_for_good_ = false;
};

}  // namespace tessarin::model::fea
