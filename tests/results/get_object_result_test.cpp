/*
 * Tests get_object_result against a BeamForcesProject fixture. A request names an entity by guid
 * and a load case, and the reply is filled with that entity's force records while one line with
 * the record count is logged. The guid is normalised before lookup, and a guid that normalises to
 * empty leaves the reply alone. A NULL in any force column other than the warping moment makes the
 * call throw.
 */
#include <string>
#include <vector>

#include <Poco/Exception.h>
#include <gtest/gtest.h>

#include "beam_forces_project.h"
#include "qor/log/capture.h"
#include "tessarin/model/fea/results/get_object_result.h"

namespace tessarin::model::fea {
namespace {

using test::forces;

// gtest builds a new fixture for each test, so the UPDATE in one test never reaches the others.
class ObjectResult : public ::testing::Test {
protected:
    test::BeamForcesProject project;
};

TEST_F(ObjectResult, FindsTheEntityByItsGuidWithOrWithoutMarker) {
    // The "guid:128:" prefix and trailing spaces are stripped before lookup, so both spellings
    // reach line-1, and the reply carries the stripped guid.
    for (const std::string guid : {"line-1", "guid:128:line-1  "}) {
        SCOPED_TRACE(guid);
        GetEntityResultRequest request;
        request.guid = guid;
        request.loadcase = 1;
        ForcesResultReply reply;
        // The capture is created just before the call, so it holds only the lines that call logs.
        qor::log::capture log;
        get_object_result(project.context(), request, reply);

        EXPECT_EQ(reply.guid, "line-1");
        EXPECT_EQ(reply.loadcase, 1);
        // A NULL mb is a warping moment of 0.0.
        EXPECT_EQ(reply.forces, (std::vector<ForcesResult>{forces(0.0, 10.0, 4.5), forces(1.0, 20.0)}));
        EXPECT_EQ(log.texts(), std::vector<std::string>{"entity result returned 2 records"});
    }
}

// Load case 7 has no rows: the reply still echoes the guid and the case, and the log still reports
// a count of 0.
TEST_F(ObjectResult, WithoutRowsAnswersGuidAndCase) {
    GetEntityResultRequest request;
    request.guid = "line-2";
    request.loadcase = 7;
    ForcesResultReply reply;
    qor::log::capture log;
    get_object_result(project.context(), request, reply);

    EXPECT_EQ(reply.guid, "line-2");
    EXPECT_EQ(reply.loadcase, 7);
    EXPECT_TRUE(reply.forces.empty());
    EXPECT_EQ(log.texts(), std::vector<std::string>{"entity result returned 0 records"});
}

// The sentinel values in the reply show any write; an empty normalised guid must also log nothing.
TEST_F(ObjectResult, WithAGuidEmptyOnceNormalisedLeavesTheReplyAlone) {
    for (const std::string guid : {"", "guid:128:", "guid:128:   "}) {
        SCOPED_TRACE(guid);
        GetEntityResultRequest request;
        request.guid = guid;
        ForcesResultReply reply;
        reply.guid = "untouched";
        reply.loadcase = 42;
        qor::log::capture log;
        get_object_result(project.context(), request, reply);

        EXPECT_EQ(reply.guid, "untouched");
        EXPECT_EQ(reply.loadcase, 42);
        EXPECT_TRUE(log.texts().empty());
    }
}

TEST_F(ObjectResult, ANullForceOtherThanTheWarpingMomentFails) {
    // Only the row with n = 20 loses vy, which is enough to make the whole call throw instead of
    // returning a partial reply.
    project.exec("UPDATE beam_result SET vy = NULL WHERE n = 20");
    GetEntityResultRequest request;
    request.guid = "line-1";
    request.loadcase = 1;
    ForcesResultReply reply;
    try {
        get_object_result(project.context(), request, reply);
        FAIL() << "no exception";
    } catch (const Poco::Exception& e) {
        EXPECT_EQ(e.message(), "Can not convert empty value.");
    }
}

}  // namespace
}  // namespace tessarin::model::fea
