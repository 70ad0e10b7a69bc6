// Every structure of the common, geometry and dataflow families and of the
// service interface, generic wrappers with the arguments the services use.
#include "round_trip.h"

#include "dataflow_types.h"
#include "geometry_types.h"
#include "project_manager_types.h"
#include "project_service_types.h"
#include "table_query_types.h"
#include "tessarin_types.h"

namespace messages_test {
namespace {

namespace fea = tessarin::model::fea;
namespace geometry = tessarin::model::geometry;
namespace dataflow = tessarin::dataflow;
namespace model = tessarin::model;
namespace table = tessarin::model::table;

using CommonMessages = ::testing::Types<
    tessarin::Empty, tessarin::GenericReply, tessarin::RGBA_Color, tessarin::Variant,
    tessarin::Batch<fea::Material>, tessarin::Batch<fea::View>,
    tessarin::OptionalValue<fea::Material>, tessarin::OptionalValue<fea::View>,
    tessarin::PutObject<fea::CrossSectionGeometry>>;

using GeometryMessages = ::testing::Types<
    geometry::Point3d, geometry::Vector3, geometry::CoordinateSystem, geometry::Point2,
    geometry::Vector2, geometry::Curve, geometry::Line, geometry::Arc, geometry::NurbsCurve,
    geometry::Polygon, geometry::AnyCurve, geometry::PolyCurve, geometry::Loop,
    geometry::Surface, geometry::Mesh>;

using DataflowMessages = ::testing::Types<
    dataflow::Point2d, dataflow::NodeIdPortPair, dataflow::Link, dataflow::Node,
    dataflow::GraphStorage, dataflow::FlowMetaInfo, dataflow::Flow, dataflow::PutFlow,
    dataflow::PutFlowResult, dataflow::GetFlow, dataflow::GetFlowResult, dataflow::ListFlows,
    dataflow::ListFlowsResult, dataflow::Network, dataflow::Put_Network, dataflow::Erase_Network>;

using InterfaceMessages = ::testing::Types<
    model::OpenProjectRequest, model::OpenProjectResponse, model::ListProjectRequest,
    model::ProjectEntry, model::ProjectList, table::GET_TABLE, table::Column, table::TABLE,
    fea::LoadcaseInfo, fea::LoadcaseExtInfo, fea::AddLoadcasesRequest,
    fea::GetLoadcaseInfoRequest, fea::LoadcaseInfoReply, fea::GetLoadcaseExtInfoRequest,
    fea::LoadcaseExtInfoReply, fea::MeshQuery, fea::MeshQueryResponse, fea::ExportJobdeckRequest,
    fea::JobdeckFile, fea::JobdeckFiles>;

// All four lists share one typed suite; the prefixes keep their test names apart, since the index
// restarts at zero in each list. The generic wrappers share a qualified name per generic, so only
// the index separates Batch<fea::Material> at 4 from Batch<fea::View> at 5. The same holds for the
// two OptionalValue instances at 6 and 7. Each listed type gets a Compact Binary v1, a v2 and a
// Simple JSON round trip.
INSTANTIATE_TYPED_TEST_SUITE_P(Common, RoundTrip, CommonMessages, QualifiedName);
// Curve and its derived curve types appear here, so their base parts are written and read as well
// as their own fields.
INSTANTIATE_TYPED_TEST_SUITE_P(Geometry, RoundTrip, GeometryMessages, QualifiedName);
// Starts at index 0 again, like each of the four lists.
INSTANTIATE_TYPED_TEST_SUITE_P(Dataflow, RoundTrip, DataflowMessages, QualifiedName);
// Mixes project, table and fea types, so the schema name, not this prefix, tells which family a
// failing type belongs to.
INSTANTIATE_TYPED_TEST_SUITE_P(Interface, RoundTrip, InterfaceMessages, QualifiedName);

}  // namespace
}  // namespace messages_test
