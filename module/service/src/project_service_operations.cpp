// Every per-project operation hands its request to the area that implements
// it, on this project's context; `clear` is the reset routine of the service
// itself.
#include <utility>

#include "tessarin/model/fea/service/project_service_impl.h"

#include "tessarin/model/fea/export/export_jobdeck.h"
#include "tessarin/model/fea/mesh/get_mesh.h"
#include "tessarin/model/fea/mesh/get_mesh_for_beams.h"
#include "tessarin/model/fea/model/access_infos.h"
#include "tessarin/model/fea/model/client_log.h"
#include "tessarin/model/fea/model/cross_sections.h"
#include "tessarin/model/fea/model/db_log.h"
#include "tessarin/model/fea/model/designcases.h"
#include "tessarin/model/fea/model/finite_elements.h"
#include "tessarin/model/fea/model/flows.h"
#include "tessarin/model/fea/model/loadcases.h"
#include "tessarin/model/fea/model/objects.h"
#include "tessarin/model/fea/query/count.h"
#include "tessarin/model/fea/query/get_cross_section.h"
#include "tessarin/model/fea/query/get_objects_results.h"
#include "tessarin/model/fea/query/query_table.h"
#include "tessarin/model/fea/records/materials.h"
#include "tessarin/model/fea/records/views.h"
#include "tessarin/model/fea/results/add_result.h"
#include "tessarin/model/fea/results/get_object_result.h"

namespace tessarin::model::fea {

// Unlike every handler below, this one passes no context() to an area function, and the
// GenericReply it receives is never written here.
void Project_Service_Impl::clear(ClearProjectRequest request, tessarin::GenericReply&) {
    reset_database(std::move(request));
}

// Each handler takes its request by value and moves it on, since it has no further use for it; the
// area function fills `reply` in place and nothing is returned. The `fea::` prefix is required:
// each handler shares its name with the area function, and an unqualified call inside a member
// would find the member itself first.
void Project_Service_Impl::add_object(CREATE request, tessarin::GenericReply& reply) {
    fea::add_object(context(), std::move(request), reply);
}

// Takes the same kind of query as get_objects_id but asks for the full ALL_ENTITIES reply rather
// than ALL_ENTITIES_ID.
void Project_Service_Impl::get_objects(GET_ALL_ENTITIES request, ALL_ENTITIES& reply) {
    fea::get_objects(context(), std::move(request), reply);
}

void Project_Service_Impl::get_objects_id(GET_ALL_ENTITIES_ID request, ALL_ENTITIES_ID& reply) {
    fea::get_objects_id(context(), std::move(request), reply);
}

// The single-object counterpart of get_objects_results, with its own request and reply types.
void Project_Service_Impl::get_object_result(GetEntityResultRequest request, ForcesResultReply& reply) {
    fea::get_object_result(context(), std::move(request), reply);
}

void Project_Service_Impl::get_objects_results(GetEntitiesResultsRequest request,
                                               EntitiesForcesResultsReply& reply) {
    fea::get_objects_results(context(), std::move(request), reply);
}

// The MaterialRef filled here is the same type that delete_material, get_material and
// try_get_material take as their request; update_material instead takes a whole Material.
void Project_Service_Impl::create_material(Material request, MaterialRef& reply) {
    fea::create_material(context(), std::move(request), reply);
}

void Project_Service_Impl::update_material(Material request, tessarin::GenericReply& reply) {
    fea::update_material(context(), std::move(request), reply);
}

void Project_Service_Impl::delete_material(MaterialRef request, tessarin::GenericReply& reply) {
    fea::delete_material(context(), std::move(request), reply);
}

void Project_Service_Impl::get_material(MaterialRef request, Material& reply) {
    fea::get_material(context(), std::move(request), reply);
}

// Differs from get_material only in its reply, an OptionalValue that leaves room for no material,
// where get_material's reply is a plain Material.
void Project_Service_Impl::try_get_material(MaterialRef request, tessarin::OptionalValue<Material>& reply) {
    fea::try_get_material(context(), std::move(request), reply);
}

// Materials come back as a Batch<Material>, the same reply shape that list_views uses for views.
void Project_Service_Impl::list_materials(ListMaterials request, tessarin::Batch<Material>& reply) {
    fea::list_materials(context(), std::move(request), reply);
}

void Project_Service_Impl::add_loadcases(AddLoadcasesRequest request, tessarin::GenericReply& reply) {
    fea::add_loadcases(context(), std::move(request), reply);
}

void Project_Service_Impl::get_loadcases(GetLoadcaseInfoRequest request, LoadcaseInfoReply& reply) {
    fea::get_loadcases(context(), std::move(request), reply);
}

// The extended loadcase query has its own request and reply types, so it cannot share a path with
// get_loadcases.
void Project_Service_Impl::get_loadcases_ext(GetLoadcaseExtInfoRequest request, LoadcaseExtInfoReply& reply) {
    fea::get_loadcases_ext(context(), std::move(request), reply);
}

// Unlike add_loadcases, which answers with a GenericReply, adding a design case has a reply type
// of its own.
void Project_Service_Impl::add_designcase(AddDesignCaseInfoRequest request, AddDesignCaseInfoReply& reply) {
    fea::add_designcase(context(), std::move(request), reply);
}

void Project_Service_Impl::get_designcase(GetDesignCaseInfoRequest request, DesignCaseInfoReply& reply) {
    fea::get_designcase(context(), std::move(request), reply);
}

void Project_Service_Impl::create_cross_section(CreateCrossSection request, CrossSectionCreated& reply) {
    fea::create_cross_section(context(), std::move(request), reply);
}

void Project_Service_Impl::get_cross_section(GetCrossSectionRequest request, CrossSectionReply& reply) {
    fea::get_cross_section(context(), std::move(request), reply);
}

// The geometry arrives wrapped in a PutObject, the only request in this service passed in that
// form.
void Project_Service_Impl::upsert_cross_section_geometry(tessarin::PutObject<CrossSectionGeometry> request,
                                                         tessarin::GenericReply& reply) {
    fea::upsert_cross_section_geometry(context(), std::move(request), reply);
}

// A LogEntry goes to the client-log area; add_db_log and get_db_log, further down, serve a
// separate log with their own types.
void Project_Service_Impl::log(LogEntry request, tessarin::GenericReply& reply) {
    fea::log(context(), std::move(request), reply);
}

// Exporting fills a JobdeckFiles reply.
void Project_Service_Impl::export_jobdeck(ExportJobdeckRequest request, JobdeckFiles& reply) {
    fea::export_jobdeck(context(), std::move(request), reply);
}

void Project_Service_Impl::add_finite_elements(AddFiniteElements request, tessarin::GenericReply& reply) {
    fea::add_finite_elements(context(), std::move(request), reply);
}

void Project_Service_Impl::add_result(AddResultRequest request, tessarin::GenericReply& reply) {
    fea::add_result(context(), std::move(request), reply);
}

// Shares request and reply types with get_mesh_for_beams; the two differ only in which area
// function builds the mesh.
void Project_Service_Impl::get_mesh(MeshQuery request, MeshQueryResponse& reply) {
    fea::get_mesh(context(), std::move(request), reply);
}

// Takes the same GET_TABLE request as query_value but answers with a whole table, where
// query_value answers with a single Variant.
void Project_Service_Impl::query_table(table::GET_TABLE request, table::TABLE& reply) {
    fea::query_table(context(), std::move(request), reply);
}

void Project_Service_Impl::query_value(table::GET_TABLE request, tessarin::Variant& reply) {
    fea::query_value(context(), std::move(request), reply);
}

// The view handlers mirror the material ones: create answers with a ViewRef, which delete, get and
// try_get take as their request.
void Project_Service_Impl::create_view(View request, ViewRef& reply) {
    fea::create_view(context(), std::move(request), reply);
}

void Project_Service_Impl::update_view(View request, tessarin::GenericReply& reply) {
    fea::update_view(context(), std::move(request), reply);
}

void Project_Service_Impl::delete_view(ViewRef request, tessarin::GenericReply& reply) {
    fea::delete_view(context(), std::move(request), reply);
}

void Project_Service_Impl::get_view(ViewRef request, View& reply) {
    fea::get_view(context(), std::move(request), reply);
}

void Project_Service_Impl::try_get_view(ViewRef request, tessarin::OptionalValue<View>& reply) {
    fea::try_get_view(context(), std::move(request), reply);
}

void Project_Service_Impl::list_views(ListViews request, tessarin::Batch<View>& reply) {
    fea::list_views(context(), std::move(request), reply);
}

void Project_Service_Impl::get_mesh_for_beams(MeshQuery request, MeshQueryResponse& reply) {
    fea::get_mesh_for_beams(context(), std::move(request), reply);
}

// The three flow handlers use request and reply types from the dataflow namespace.
void Project_Service_Impl::put_flow(dataflow::PutFlow request, dataflow::PutFlowResult& reply) {
    fea::put_flow(context(), std::move(request), reply);
}

void Project_Service_Impl::get_flow(dataflow::GetFlow request, dataflow::GetFlowResult& reply) {
    fea::get_flow(context(), std::move(request), reply);
}

void Project_Service_Impl::list_flows(dataflow::ListFlows request, dataflow::ListFlowsResult& reply) {
    fea::list_flows(context(), std::move(request), reply);
}

void Project_Service_Impl::add_access_infos(AddAccessInfosRequest request, tessarin::GenericReply& reply) {
    fea::add_access_infos(context(), std::move(request), reply);
}

void Project_Service_Impl::add_db_log(AddDBLog request, tessarin::GenericReply& reply) {
    fea::add_db_log(context(), std::move(request), reply);
}

void Project_Service_Impl::get_db_log(GetDBLog request, DBLogReply& reply) {
    fea::get_db_log(context(), std::move(request), reply);
}

// Counting answers with a CountReply.
void Project_Service_Impl::count(CountRequest request, CountReply& reply) {
    fea::count(context(), std::move(request), reply);
}

}  // namespace tessarin::model::fea
