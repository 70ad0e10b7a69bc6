// Every structure of the structural model family.
#include "round_trip.h"

#include "model_fea_types.h"

namespace messages_test {
namespace {

using namespace tessarin::model::fea;

using ModelMessages = ::testing::Types<
    Support, StructuralPoint, BeamEnd, Member, StructuralLine, StructuralArea, Entity, CREATE,
    GET_ALL_ENTITIES, ALL_ENTITIES, GET_ALL_ENTITIES_ID, Entity_ID, ALL_ENTITIES_ID, FENode,
    FEBeam, FEQuad, AddFiniteElements, DDataCluster, Material, MaterialRef, ListMaterials, Camera,
    View, ViewRef, ListViews, CrossSection, CreateCrossSection, CrossSectionCreated,
    GetCrossSectionRequest, CrossSectionReply, CrossSectionGeometry, SectionAtS, ExtrusionData,
    ExtrusionDataList, AddDesignCaseInfoRequest, AddDesignCaseInfoReply, GetDesignCaseInfoRequest,
    DesignCaseInfo, DesignCaseInfoReply, AddDBLog, DBLog, GetDBLog, DBLogReply, AccessInfo,
    AccessTitle, AddAccessInfosRequest, LogEntry, ClearProjectRequest, ProjectCleared,
    CountRequest, CountReply, ElementResult, NodeResult, BeamResult, BeamReinforcementResult,
    ForcesResult, AddResultRequest, GetEntityResultRequest, ForcesResultReply,
    GetEntitiesResultsRequest, EntityForcesResult, EntitiesForcesResultsReply>;

// Runs the three protocol round trips of RoundTrip for each type in the list, under the prefix
// Model. QualifiedName names each instance from its schema's qualified name with every
// non-alphanumeric character turned into an underscore, plus its position in the list. FENode is
// at index 13, so its tests read tessarin_model_fea_FENode_13. A type added here needs a sample
// rule for every field type, or the static_assert in MakeDistinct stops the build.
INSTANTIATE_TYPED_TEST_SUITE_P(Model, RoundTrip, ModelMessages, QualifiedName);

}  // namespace
}  // namespace messages_test
