/*
 * Tests reading cross sections by a caller's condition through the CrossSections fixture, with or
 * without their extprops. Each read sends two queries with the same condition, one for the
 * sections and one for their records. The cases cover sections that exist only as geometry, the
 * exact SQL sent, keeping each section's properties when the condition reorders rows, refusal of
 * conditions that do more than read, and database errors passed on as Poco exceptions.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <Poco/Exception.h>

#include "cross_sections_project.h"

using namespace tessarin::model::fea;

namespace {

// Section 2 exists only through an outline upsert, so it reads back with its number and every
// other field at its default.
TEST_F(CrossSections, GeometryOnlyRowsReadAsEmptyValues) {
    create(section(1, "g1", "with values"));
    upsert(2, outline(2));
    upsert(1, outline(1));

    CrossSection bare;
    bare.number = 2;
    EXPECT_EQ(get("", false), (std::vector<CrossSection>{without_extprops(section(1, "g1", "with values")), bare}));
    // Both rows now hold a geometry record, which carries no properties.
    EXPECT_EQ(get("", true), (std::vector<CrossSection>{without_extprops(section(1, "g1", "with values")), bare}));
}

TEST_F(CrossSections, ConditionRunsAsWritten) {
    create(section(1, "g1", "a"));
    // The fixture collects the SQL it sends into statements, and the condition must appear after
    // WHERE unchanged in both queries.
    record_statements();
    get("number = 1", true);
    EXPECT_EQ(statements, (std::vector<std::string>{
                              "SELECT number, guid, name, type, area, zs, ys, iy, iz, iyz, it, id FROM cross_section "
                              "WHERE number = 1",
                              "SELECT id, raw FROM cross_section WHERE number = 1"}));
}

// An ORDER BY a column position sorts the two queries of the operation by
// different columns: the sections by number, their records by id.
TEST_F(CrossSections, PropertiesStayWithTheirSectionWhateverTheRowOrder) {
    // Section 2 is created first, so the ids run opposite to the numbers. ORDER BY 1 then gives
    // sections 1, 2 but records 2, 1, and each section must still receive its own b.
    CrossSection second = section(2, "g2", "created first");
    second.extprops.values = {{"b", 2.0}};
    CrossSection first = section(1, "g1", "created second");
    first.extprops.values = {{"b", 1.0}};
    create(second);
    create(first);

    const struct {
        const char* condition;
        std::vector<CrossSection> expected;
    } cases[] = {
        {"1 ORDER BY 1", {first, second}},
        {"1 ORDER BY 1 DESC", {second, first}},
        {"1 ORDER BY 2 DESC", {second, first}},
        {"number = 1 ORDER BY 1", {first}},
    };
    for (const auto& c : cases) EXPECT_EQ(get(c.condition, true), c.expected) << c.condition;
}

TEST_F(CrossSections, ConditionThatDoesMoreThanReadIsRefused) {
    create(section(1, "g1", "a"));
    const char* const conditions[] = {
        "1; DROP TABLE cross_section",
        "1; DELETE FROM cross_section",
        "number = 1; UPDATE cross_section SET name = 'x'",
        "load_extension('/tmp/x.so') IS NULL",
    };
    for (const char* condition : conditions) {
        // Both the plain and the extprops read are tried, since each of their queries must refuse
        // the condition.
        for (bool with_extprops : {false, true}) {
            try {
                get(condition, with_extprops);
                ADD_FAILURE() << condition << " was run";
            } catch (const std::runtime_error& e) {
                EXPECT_TRUE(std::string(e.what()).starts_with("refused SQL: ")) << e.what();
            }
        }
        // After each refused condition, the section reads back exactly as created.
        EXPECT_EQ(get("", true), std::vector<CrossSection>{section(1, "g1", "a")}) << condition;
    }
}

// Malformed conditions and unknown columns are not refusals: they fail with the database's error,
// thrown as a Poco::Exception.
TEST_F(CrossSections, InvalidConditionFailsWithTheDatabaseError) {
    EXPECT_THROW(get("number = = 1", false), Poco::Exception);
    EXPECT_THROW(get("no_such_column = 1", false), Poco::Exception);
}

}  // namespace
