/*
 * Tests design-case storage: a new project already holds one default row, and add_designcase_at
 * writes a caller-given time so its date text can be compared with design_case_date.
 * add_designcase writes a date as a weekday followed by dd.mm.yyyy hh:mm:ss. get_designcase lists
 * every row for id 0 but returns exactly one record for any other id, empty when the id is
 * unknown, and its two paths treat a NULL column differently.
 */
#include <ctime>
#include <regex>

#include <Poco/Exception.h>

#include "designcases_at.h"
#include "model_test.h"
#include "tessarin/model/fea/model/designcases.h"
#include "time_stamps.h"

using namespace tessarin::model::fea;

namespace {

using DesignCases = ModelTest;

// Passing 0 lists all rows, as the count of three after two additions shows.
DesignCaseInfoReply design_cases(const ProjectContext& context, int32_t id) {
    GetDesignCaseInfoRequest request;
    request.id = id;
    DesignCaseInfoReply reply;
    get_designcase(context, request, reply);
    return reply;
}

AddDesignCaseInfoRequest named(const char* name, const char* creator) {
    AddDesignCaseInfoRequest request;
    request.name = name;
    request.creator = creator;
    return request;
}

TEST_F(DesignCases, NewProjectListsTheDefaultDesignCase) {
    auto reply = design_cases(context, 0);
    ASSERT_EQ(reply.dc_infos.size(), 1u);
    EXPECT_EQ(reply.dc_infos[0].name, "default");
    EXPECT_EQ(reply.dc_infos[0].creator, "system");
    EXPECT_FALSE(reply.dc_infos[0].date.empty());
}

TEST_F(DesignCases, AddReturnsSuccessiveRowIdsAndStoresTheStamp) {
    const std::time_t when = 1700000000;
    AddDesignCaseInfoReply first, second;
    add_designcase_at(context, named("wind", "alice"), first, when);
    add_designcase_at(context, named("snow", "bob"), second, when);
    // Ids start at 2 because the default design case already holds row 1.
    EXPECT_EQ(first.id, 2);
    EXPECT_EQ(second.id, 3);

    auto reply = design_cases(context, 3);
    ASSERT_EQ(reply.dc_infos.size(), 1u);
    EXPECT_EQ(reply.dc_infos[0].name, "snow");
    EXPECT_EQ(reply.dc_infos[0].creator, "bob");
    EXPECT_EQ(reply.dc_infos[0].date, design_case_date(when));
    // Within one second both carry the same text.
    EXPECT_EQ(design_cases(context, 2).dc_infos[0].date, reply.dc_infos[0].date);
    EXPECT_EQ(design_cases(context, 0).dc_infos.size(), 3u);
    EXPECT_TRUE(log.texts().empty());
}

TEST_F(DesignCases, AddStampsTheCurrentTime) {
    AddDesignCaseInfoReply reply;
    add_designcase(context, named("n", "c"), reply);
    // Expected form: weekday abbreviation, comma, dd.mm.yyyy, then hh:mm:ss.
    const std::regex stamp(R"((Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d)");
    EXPECT_TRUE(std::regex_match(design_cases(context, reply.id).dc_infos.at(0).date, stamp));
}

TEST_F(DesignCases, UnknownIdGivesOneEmptyRecord) {
    // Neither an absent id nor a negative one gives an empty list; each gives one
    // default-constructed record.
    for (int32_t id : {7, -1}) {
        auto reply = design_cases(context, id);
        ASSERT_EQ(reply.dc_infos.size(), 1u);
        EXPECT_EQ(reply.dc_infos[0], DesignCaseInfo{});
    }
}

TEST_F(DesignCases, NullColumnIsEmptyForOneButFailsTheList) {
    // Only name is set, so creator is NULL in the new row, which gets id 2.
    project.exec("INSERT INTO designcase_info (name) VALUES ('no creator')");
    auto one = design_cases(context, 2);
    ASSERT_EQ(one.dc_infos.size(), 1u);
    EXPECT_EQ(one.dc_infos[0].name, "no creator");
    EXPECT_EQ(one.dc_infos[0].creator, "");

    // Listing all rows does not map the NULL to an empty string but throws from Poco's value
    // conversion.
    DesignCaseInfoReply all;
    try {
        get_designcase(context, GetDesignCaseInfoRequest{}, all);
        FAIL() << "a NULL column was read into a value";
    } catch (const Poco::InvalidAccessException& e) {
        EXPECT_EQ(e.message(), "Can not convert empty value.");
    }
}

}  // namespace
