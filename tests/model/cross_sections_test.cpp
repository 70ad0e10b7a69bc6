#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <Poco/Data/LOB.h>
#include <Poco/Exception.h>

#include "model_test.h"
#include "tessarin/model/fea/database/raw_record.h"
#include "tessarin/model/fea/model/cross_sections.h"

using namespace tessarin::model::fea;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

namespace {

CrossSection section(int32_t number, const std::string& guid, const std::string& name) {
    CrossSection s;
    s.number = number;
    s.guid = guid;
    s.name = name;
    s.type = "rect";
    s.area = 0.06;
    s.zs = 0.15;
    s.ys = 0.1;
    s.iy = 4.5e-4;
    s.iz = 2.0e-4;
    s.iyz = 0.0;
    s.it = 4.7e-4;
    s.extprops.values = {{"b", 0.2}, {"h", 0.3}};
    return s;
}

CrossSectionGeometry outline(int32_t number) {
    CrossSectionGeometry geometry;
    geometry.number = number;
    geometry.boundary.points.resize(3);
    geometry.boundary.points[1].x = 0.2;
    geometry.boundary.points[2].y = 0.3;
    return geometry;
}

class CrossSections : public ModelTest {
protected:
    int32_t create(const CrossSection& s) {
        CreateCrossSection request;
        request.cross_section = s;
        CrossSectionCreated reply;
        create_cross_section(context, request, reply);
        return reply.id;
    }

    std::vector<CrossSection> get(const std::string& where_clause, bool with_extprops) {
        GetCrossSectionRequest request;
        request.where_clause = where_clause;
        request.with_extprops = with_extprops;
        CrossSectionReply reply;
        get_cross_section(context, request, reply);
        return reply.cross_sections;
    }

    void upsert(int32_t number, const CrossSectionGeometry& geometry) {
        tessarin::PutObject<CrossSectionGeometry> request;
        request.key = number;
        request.value = geometry;
        tessarin::GenericReply reply;
        upsert_cross_section_geometry(context, request, reply);
        EXPECT_EQ(reply, tessarin::GenericReply{});
    }

    std::vector<Poco::Data::BLOB> raws() {
        std::vector<Poco::Data::BLOB> records;
        project.session << "SELECT raw FROM cross_section ORDER BY id", into(records), now;
        return records;
    }
};

CrossSection without_extprops(CrossSection s) {
    s.extprops = {};
    return s;
}

TEST_F(CrossSections, CreateReturnsIncreasingRowIdsAndReadsBack) {
    EXPECT_EQ(create(section(1, "g1", "first")), 1);
    EXPECT_EQ(create(section(2, "g2", "second")), 2);
    EXPECT_EQ(create(section(1, "g3", "third")), 3);
    EXPECT_TRUE(log.texts().empty());

    EXPECT_EQ(get("", false), (std::vector<CrossSection>{without_extprops(section(1, "g1", "first")),
                                                         without_extprops(section(2, "g2", "second")),
                                                         without_extprops(section(1, "g3", "third"))}));
    EXPECT_EQ(get("", true), (std::vector<CrossSection>{section(1, "g1", "first"), section(2, "g2", "second"),
                                                        section(1, "g3", "third")}));
    EXPECT_EQ(get("number = 1", true), (std::vector<CrossSection>{section(1, "g1", "first"),
                                                                  section(1, "g3", "third")}));
    EXPECT_EQ(get("number IN (SELECT number FROM node)", false), std::vector<CrossSection>{});
}

TEST_F(CrossSections, EmptyGuidGetsARandomUuidText) {
    create(section(1, "", "a"));
    create(section(2, "", "b"));
    auto sections = get("", false);
    ASSERT_EQ(sections.size(), 2u);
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
    EXPECT_EQ(create(section(3, "other", "c")), 2);
}

TEST_F(CrossSections, UpsertInsertsFirstThenUpdatesEveryRowOfTheNumber) {
    const std::string update_line = id(": upsert_cross_section_geometry update");
    const std::string insert_line = id(": upsert_cross_section_geometry updated failed -> trying insert");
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
    upsert(7, outline(7));
    auto records = raws();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(from_raw<CrossSectionGeometry>(records[1]), outline(7));
    EXPECT_EQ(from_raw<CrossSectionGeometry>(records[2]), outline(7));
}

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
    record_statements();
    get("number = 1", true);
    EXPECT_EQ(statements, (std::vector<std::string>{
                              "SELECT number, guid, name, type, area, zs, ys, iy, iz, iyz, it FROM cross_section "
                              "WHERE number = 1",
                              "SELECT id, raw FROM cross_section WHERE number = 1"}));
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
        for (bool with_extprops : {false, true}) {
            try {
                get(condition, with_extprops);
                ADD_FAILURE() << condition << " was run";
            } catch (const std::runtime_error& e) {
                EXPECT_TRUE(std::string(e.what()).starts_with("refused SQL: ")) << e.what();
            }
        }
        EXPECT_EQ(get("", true), std::vector<CrossSection>{section(1, "g1", "a")}) << condition;
    }
}

TEST_F(CrossSections, InvalidConditionFailsWithTheDatabaseError) {
    EXPECT_THROW(get("number = = 1", false), Poco::Exception);
    EXPECT_THROW(get("no_such_column = 1", false), Poco::Exception);
}

}  // namespace
