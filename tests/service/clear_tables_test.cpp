/*
 * Checks clear_tables on a populated project. Each flag of ClearProjectRequest should empty its
 * own group of tables and leave every other table's row count as it was. A request with no flags
 * should still make a dropped node view again. A delete that fails should undo the whole clear.
 * Each case takes all_rows() of a fresh PopulatedProject as its baseline, calls clear_tables on
 * the project's session, compares the counts again and checks that no transaction is left open.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "populated_project.h"
#include "tessarin/model/fea/service/clear_tables.h"

namespace tessarin::model::fea {
namespace {

using test::PopulatedProject;

// Keeps reset_schema off so that only the four group flags decide which tables are cleared.
ClearProjectRequest clearing(bool structure, bool finite_elements, bool results, bool access_infos) {
    ClearProjectRequest request;
    request.reset_schema = false;
    request.clear_structure = structure;
    request.clear_finite_elements = finite_elements;
    request.clear_results = results;
    request.clear_access_infos = access_infos;
    return request;
}

TEST(ClearTables, EachFlagEmptiesItsTablesAndNoOthers) {
    struct Case {
        const char* what;
        ClearProjectRequest request;
        std::vector<std::string> emptied;
    };
    // The expected map is the baseline with only the listed tables set to 0. A flag that also
    // emptied another table, or left one of its own tables filled, breaks the comparison.
    const Case cases[] = {
        {"no flag", clearing(false, false, false, false), {}},
        {"structure", clearing(true, false, false, false), {"entity"}},
        {"finite elements", clearing(false, true, false, false), {"node", "beam", "quad"}},
        {"results", clearing(false, false, true, false), {"node_result", "beam_result", "beam_reinf_result"}},
        {"access infos", clearing(false, false, false, true), {"access_info", "access_title"}},
        {"all four",
         clearing(true, true, true, true),
         {"entity", "node", "beam", "quad", "node_result", "beam_result", "beam_reinf_result", "access_info",
          "access_title"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PopulatedProject fresh;
        auto expected = fresh.all_rows();
        for (const auto& table : c.emptied) expected[table] = 0;

        clear_tables(fresh.project.session, c.request);

        EXPECT_EQ(fresh.all_rows(), expected);
        // Must hold after a successful clear as well as after the failing one tested below.
        EXPECT_FALSE(fresh.in_transaction());
    }
}

TEST(ClearTables, MakesMissingNodeViewsAgain) {
    PopulatedProject p;
    p.project.exec("DROP VIEW node_rotation_demo");
    // The request has no flag set, yet the view must be there again afterwards; rows() counts the
    // matching sqlite_master rows, so exactly one view of that name must exist.
    clear_tables(p.project.session, clearing(false, false, false, false));
    EXPECT_EQ(p.rows("sqlite_master WHERE type = 'view' AND name = 'node_rotation_demo'"), 1);
}

// Results that name an entity block clearing the entities alone; all of that
// clear is undone and the project goes on working.
TEST(ClearTables, AFailingDeleteUndoesTheWholeClearAndEndsTheTransaction) {
    PopulatedProject p;
    // Every beam_result row now names entity 1, so deleting entities while results stay must fail.
    // The finite element delete made in the same request has to be undone with it.
    p.project.exec("UPDATE beam_result SET entity_id = 1");
    const auto before = p.all_rows();

    EXPECT_ANY_THROW(clear_tables(p.project.session, clearing(true, true, false, false)));

    EXPECT_FALSE(p.in_transaction());
    EXPECT_EQ(p.all_rows(), before);
    // The same session still takes a clear after the failure. Entity keeps its 2 rows because
    // structure is not chosen this time.
    EXPECT_NO_THROW(clear_tables(p.project.session, clearing(false, true, true, false)));
    EXPECT_EQ(p.rows("node"), 0);
    EXPECT_EQ(p.rows("beam_result"), 0);
    EXPECT_EQ(p.rows("entity"), 2);
}

// The request that wipes a model clears its results with it, even when they
// name the entities it deletes.
TEST(ClearTables, ClearingEntitiesWithTheirResultsWorksWhenResultsNameThem) {
    // Each results table that carries entity_id is tried in turn, each in a fresh project.
    for (const char* naming : {"UPDATE beam_result SET entity_id = 1", "UPDATE beam_reinf_result SET entity_id = 2"}) {
        SCOPED_TRACE(naming);
        PopulatedProject p;
        p.project.exec(naming);
        auto expected = p.all_rows();
        for (const char* table : {"entity", "node_result", "beam_result", "beam_reinf_result"}) expected[table] = 0;

        // Structure and results in one request: this passes only if the rows that name entities no
        // longer block the entity delete within the same clear.
        clear_tables(p.project.session, clearing(true, false, true, false));

        EXPECT_EQ(p.all_rows(), expected);
        EXPECT_FALSE(p.in_transaction());
    }
}

}  // namespace
}  // namespace tessarin::model::fea
