/*
 * Tests cross-section storage through a fixture whose helpers create a section and return its row
 * id, read sections back under an optional SQL filter with or without extended properties, and
 * upsert a geometry by section number. The cases check that ids count up from 1 and that an empty
 * guid becomes a fresh random UUID. They also check that a taken guid throws without storing a
 * row, and that the geometry upsert inserts only when no row has the number and otherwise rewrites
 * every row that has it.
 */
#include <regex>
#include <string>
#include <vector>

#include <Poco/Data/LOB.h>
#include <Poco/Exception.h>

#include "cross_sections_project.h"
#include "stored_record.h"

using namespace tessarin::model::fea;

namespace {

TEST_F(CrossSections, CreateReturnsIncreasingRowIdsAndReadsBack) {
    EXPECT_EQ(create(section(1, "g1", "first")), 1);
    EXPECT_EQ(create(section(2, "g2", "second")), 2);
    EXPECT_EQ(create(section(1, "g3", "third")), 3);
    EXPECT_TRUE(log.texts().empty());

    // Without the flag each section comes back as without_extprops of what was stored; with it,
    // the stored value returns whole, in row id order.
    EXPECT_EQ(get("", false), (std::vector<CrossSection>{without_extprops(section(1, "g1", "first")),
                                                         without_extprops(section(2, "g2", "second")),
                                                         without_extprops(section(1, "g3", "third"))}));
    EXPECT_EQ(get("", true), (std::vector<CrossSection>{section(1, "g1", "first"), section(2, "g2", "second"),
                                                        section(1, "g3", "third")}));
    EXPECT_EQ(get("number = 1", true), (std::vector<CrossSection>{section(1, "g1", "first"),
                                                                  section(1, "g3", "third")}));
    // The filter text works as a SQL condition, so a subquery is accepted; the node table is empty
    // here, so no section matches.
    EXPECT_EQ(get("number IN (SELECT number FROM node)", false), std::vector<CrossSection>{});
}

TEST_F(CrossSections, EmptyGuidGetsARandomUuidText) {
    create(section(1, "", "a"));
    create(section(2, "", "b"));
    auto sections = get("", false);
    ASSERT_EQ(sections.size(), 2u);
    // Lowercase version-4 UUID text: the third group starts with 4 and the fourth with 8, 9, a or
    // b.
    const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(sections[0].guid, uuid)) << sections[0].guid;
    EXPECT_TRUE(std::regex_match(sections[1].guid, uuid)) << sections[1].guid;
    EXPECT_NE(sections[0].guid, sections[1].guid);
}

TEST_F(CrossSections, TakenGuidFailsAndStoresNothing) {
    create(section(1, "same", "a"));
    CreateCrossSection request;
    request.cross_section = section(2, "same", "b");
    CrossSectionCreated reply;
    EXPECT_THROW(create_cross_section(context, request, reply), Poco::Exception);
    EXPECT_EQ(count_rows("cross_section"), 1);
    // The refused insert leaves no trace in the ids either: the next section still gets row id 2.
    EXPECT_EQ(create(section(3, "other", "c")), 2);
}

TEST_F(CrossSections, UpsertInsertsFirstThenUpdatesEveryRowOfTheNumber) {
    const std::string update_line = id(": upsert_cross_section_geometry update");
    const std::string insert_line = id(": upsert_cross_section_geometry updated failed -> trying insert");
    // With no row for number 5 the update finds nothing, so two log lines appear: the update, then
    // the fallback to insert.
    upsert(5, outline(5));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{update_line, insert_line}));
    EXPECT_EQ(count_rows("cross_section"), 1);

    log.clear();
    upsert(5, outline(6));
    EXPECT_EQ(log.texts(), std::vector<std::string>{update_line});
    EXPECT_EQ(count_rows("cross_section"), 1);
    EXPECT_EQ(from_raw<CrossSectionGeometry>(raws().at(0)), outline(6));

    create(section(7, "a", "a"));
    create(section(7, "b", "b"));
    // Rows 2 and 3 share number 7, and one upsert rewrites the geometry of both.
    upsert(7, outline(7));
    auto records = raws();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(from_raw<CrossSectionGeometry>(records[1]), outline(7));
    EXPECT_EQ(from_raw<CrossSectionGeometry>(records[2]), outline(7));
}

}  // namespace
