/*
 * Tests add_result, which stores the node, beam and beam reinforcement results of one request in
 * the results project inside a single transaction. Helpers build results from fixed values plus a
 * list of optional fields, turn selected rows into optional doubles, and pick the recorded INSERT
 * statements for one table, so each test can check both the SQL text used for a row and the values
 * that landed. The cases show which optional columns enter the INSERT, that one bad row rolls back
 * the whole request, and that a single log line counts every stored record.
 */
#include <optional>
#include <string>
#include <vector>

#include <Poco/Data/LOB.h>
#include <gtest/gtest.h>

#include "qor/log/capture.h"
#include "results_project.h"
#include "tessarin/model/fea/results/add_result.h"
#include "stored_record.h"

namespace tessarin::model::fea {
namespace {

using test::ResultsProject;
using Optionals = std::vector<std::optional<double>>;
constexpr std::optional<double> none;

// The cells of each row as optional doubles: NULL is nullopt.
std::vector<Optionals> doubles(const std::vector<std::vector<Poco::Dynamic::Var>>& rows) {
    std::vector<Optionals> out;
    for (const auto& row : rows) {
        Optionals values;
        for (const auto& value : row) {
            // A NULL cell is empty in Poco's Var; every other cell converts to double, including
            // integer keys such as element and lc.
            values.push_back(value.isEmpty() ? none : std::optional<double>(value.convert<double>()));
        }
        out.push_back(values);
    }
    return out;
}

// Values map onto fields by position. A nullopt entry, or a list shorter than the fields, leaves
// those fields unset.
void set_optionals(const Optionals& values, const std::vector<bond::maybe<double>*>& fields) {
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i]) *fields[i] = *values[i];
    }
}

// The seven displacements are always set; the reactions px to mb come from the optional list, in
// that order.
NodeResult node_result(int32_t element, int32_t lc, const Optionals& reactions) {
    NodeResult r;
    r.element = element;
    r.lc = lc;
    r.ux = 0.1, r.uy = 0.2, r.uz = 0.3, r.urx = 0.4, r.ury = 0.5, r.urz = 0.6, r.urb = 0.7;
    set_optionals(reactions, {&r.px, &r.py, &r.pz, &r.mx, &r.my, &r.mz, &r.mb});
    return r;
}

// element and the nine forces are fixed, so the checks compare only the optional fields and the
// warping moment per case.
BeamResult beam_result(int32_t lc, int32_t entity_id, const Optionals& optionals = {}, double warping = 0.0) {
    BeamResult r;
    r.element = 7;
    r.lc = lc;
    r.entity_id = entity_id;
    r.x = 1.5, r.xn = 0.5, r.s = 2.5, r.n = 10.0, r.shear_force_y = 11.0, r.shear_force_z = 12.0;
    r.torsional_moment = 13.0, r.bending_moment_y = 14.0, r.bending_moment_z = 15.0;
    r.warping_moment = warping;
    set_optionals(optionals, {&r.torsional_moment_2, &r.displacement_local_x, &r.displacement_local_y,
                              &r.displacement_local_z, &r.rotation_local_x, &r.rotation_local_y, &r.rotation_local_z,
                              &r.twisting, &r.torsional_moment_3, &r.axial_bedding, &r.transverse_bedding,
                              &r.transverse_bedding_local_y, &r.transverse_bedding_local_z});
    return r;
}

// The design case is passed as dc but stored in the record's lc field. The shift rule offset is
// set only when given, so 0.0 and none are different cases.
BeamReinforcementResult reinf_result(int32_t dc, int32_t entity_id, std::optional<double> shift) {
    BeamReinforcementResult r;
    r.element = 3;
    r.lc = dc;
    r.entity_id = entity_id;
    r.x = 0.25, r.s = 0.75, r.total_reinf_longitudinal = 4.5, r.total_reinf_torsional = 1.25;
    r.max_content_shear = 0.5;
    r.layer_reinf_longitudinal = {1.0, 2.0};
    r.shear_torsional_parts = {0.1};
    r.max_shear_parts = {0.2, 0.3};
    if (shift) r.shift_rule_offset = *shift;
    return r;
}

// The space after the table name keeps a table whose name merely begins with the same text from
// matching.
std::vector<std::string> inserts_into(const std::vector<std::string>& statements, const std::string& table) {
    std::vector<std::string> found;
    for (const auto& sql : statements) {
        if (sql.rfind("INSERT INTO " + table + " ", 0) == 0) found.push_back(sql);
    }
    return found;
}

// Every successful store is expected to leave the reply at its default value.
void store(ResultsProject& project, AddResultRequest request) {
    GenericReply reply;
    add_result(project.context(), std::move(request), reply);
    EXPECT_EQ(reply, GenericReply{});
}

// A node result uses either the short form without reactions or the long form with all seven
// reaction columns.
const std::string node_short =
    "INSERT INTO node_result (element, lc, ux, uy, uz, urx, ury, urz, urb) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
const std::string node_long =
    "INSERT INTO node_result (element, lc, ux, uy, uz, urx, ury, urz, urb, px, py, pz, mx, my, mz, mb) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// Any present reaction selects the long form, which binds NULL for the absent ones. Only a row
// with no reaction at all uses the short form.
TEST(AddResultNodes, StoresEveryPresentReactionAndNullForTheOthers) {
    struct Case {
        const char* what;
        Optionals reactions;  // px, py, pz, mx, my, mz, mb
        const std::string& statement;
    };
    const Case cases[] = {
        {"all seven reactions", {1, 2, 3, 4, 5, 6, 7}, node_long},
        {"mb absent, px present", {1, none, none, none, none, none, none}, node_long},
        {"mb present, px absent", {none, 2, 3, 4, 5, 6, 7}, node_long},
        {"no reaction", {none, none, none, none, none, none, none}, node_short},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsProject project;
        project.record_statements();
        AddResultRequest request;
        request.node_results.push_back(node_result(5, 2, c.reactions));
        store(project, request);

        EXPECT_EQ(inserts_into(project.statements, "node_result"), std::vector<std::string>{c.statement});
        EXPECT_EQ(doubles(project.select("SELECT element, lc, ux, uy, uz, urx, ury, urz, urb FROM node_result")),
                  (std::vector<Optionals>{{5, 2, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}}));
        EXPECT_EQ(doubles(project.select("SELECT px, py, pz, mx, my, mz, mb FROM node_result")),
                  std::vector<Optionals>{c.reactions});
    }
}

// One statement object serves every row; switching forms must not carry a
// binding or a text over from the row before.
TEST(AddResultNodes, RowsOfBothFormsInOneRequestKeepTheirOwnValues) {
    ResultsProject project;
    AddResultRequest request;
    // The second row uses the short form between two long-form rows, and the third has only pz.
    // Each row must read back with just its own reactions.
    request.node_results = {node_result(1, 1, {9.0}), node_result(2, 2, {}), node_result(3, 1, {none, none, 8.0})};
    store(project, request);

    EXPECT_EQ(doubles(project.select("SELECT element, lc, px, pz FROM node_result ORDER BY id")),
              (std::vector<Optionals>{{1, 1, 9.0, none}, {2, 2, none, none}, {3, 1, none, 8.0}}));
}

// Each case appends its own optional columns and the matching extra placeholders to these two
// shared fragments.
const std::string beam_head = "INSERT INTO beam_result (element, lc, entity_id, x, s, n, vy, vz, mt, my, mz";
const std::string beam_values = ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?";

TEST(AddResultBeams, StoresEveryPresentOptionalFieldAndTheWarpingMoment) {
    struct Case {
        const char* what;
        Optionals optionals;  // mt2 ux uy uz phix phiy phiz phiw mt3 pa pt pty ptz
        double warping;
        std::string statement;
    };
    // Only present optional fields enter the column list, in field order and skipping gaps: {1, 2,
    // none, 4} gives mt2, ux and uz with three extra placeholders. A warping moment of 0.0 adds no
    // mb column, while any other value appends mb after the optional columns.
    const Case cases[] = {
        {"no optional field", {}, 0.0, beam_head + beam_values + ");"},
        {"leading run mt2, ux", {1, 2}, 0.0, beam_head + ", mt2, ux" + beam_values + ", ?, ?);"},
        {"all thirteen",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         0.0,
         beam_head + ", mt2, ux, uy, uz, phix, phiy, phiz, phiw, mt3, pa, pt, pty, ptz" + beam_values +
             ", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"},
        {"gap after ux", {1, 2, none, 4}, 0.0, beam_head + ", mt2, ux, uz" + beam_values + ", ?, ?, ?);"},
        {"mt2 absent, the rest present",
         {none, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13},
         0.0,
         beam_head + ", ux, uy, uz, phix, phiy, phiz, phiw, mt3, pa, pt, pty, ptz" + beam_values +
             ", ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"},
        {"warping moment", {}, -2.5, beam_head + ", mb" + beam_values + ", ?);"},
        {"warping moment after optionals", {1}, 3.0, beam_head + ", mt2, mb" + beam_values + ", ?, ?);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsProject project;
        project.record_statements();
        AddResultRequest request;
        request.beam_results.push_back(beam_result(2, 1, c.optionals, c.warping));
        store(project, request);

        EXPECT_EQ(inserts_into(project.statements, "beam_result"), std::vector<std::string>{c.statement});
        EXPECT_EQ(
            doubles(project.select("SELECT element, lc, entity_id, x, s, n, vy, vz, mt, my, mz FROM beam_result")),
            (std::vector<Optionals>{{7, 2, 1, 1.5, 2.5, 10, 11, 12, 13, 14, 15}}));
        Optionals expected = c.optionals;
        // Resizing pads the expected list with nullopt up to all thirteen optional columns.
        expected.resize(13);
        EXPECT_EQ(doubles(project.select("SELECT mt2, ux, uy, uz, phix, phiy, phiz, phiw, mt3, pa, pt, pty, ptz "
                                         "FROM beam_result")),
                  std::vector<Optionals>{expected});
        // A zero warping moment reads back as NULL, and the raw column of a beam result stays
        // NULL.
        const Optionals mb_and_raw{c.warping == 0.0 ? none : std::optional<double>(c.warping), none};
        EXPECT_EQ(doubles(project.select("SELECT mb, raw FROM beam_result")), std::vector<Optionals>{mb_and_raw});
    }
}

TEST(AddResultReinforcement, StoresColumnsAndTheWholeRecord) {
    struct Case {
        const char* what;
        std::optional<double> shift;
        std::string statement;
    };
    const std::string head =
        "INSERT INTO beam_reinf_result (element, dc, entity_id, x, s, total_longitudinal, total_torsional, "
        "max_content_shear, raw";
    // A shift rule offset of 0.0 still counts as present and adds its column; only an unset offset
    // leaves it out. raw is always part of the INSERT.
    const Case cases[] = {
        {"with shift rule offset", 0.0, head + ", shift_rule_offset) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);"},
        {"without shift rule offset", none, head + ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsProject project;
        project.record_statements();
        const BeamReinforcementResult record = reinf_result(1, 2, c.shift);
        AddResultRequest request;
        request.beam_reinf_results.push_back(record);
        store(project, request);

        EXPECT_EQ(inserts_into(project.statements, "beam_reinf_result"), std::vector<std::string>{c.statement});
        EXPECT_EQ(doubles(project.select("SELECT element, dc, entity_id, x, s, total_longitudinal, total_torsional, "
                                         "max_content_shear, shift_rule_offset FROM beam_reinf_result")),
                  (std::vector<Optionals>{{3, 1, 2, 0.25, 0.75, 4.5, 1.25, 0.5, c.shift}}));
        auto raw = project.select("SELECT raw FROM beam_reinf_result").at(0).at(0).extract<Poco::Data::BLOB>();
        // The raw column holds the whole record, which decodes back equal to the one sent.
        EXPECT_EQ(from_raw<BeamReinforcementResult>(raw), record);
    }
}

TEST(AddResult, LogsOneLineCountingAllThreeKinds) {
    ResultsProject project;
    AddResultRequest request;
    request.node_results = {node_result(1, 1, {}), node_result(2, 1, {})};
    request.beam_results = {beam_result(1, 1), beam_result(1, 2), beam_result(2, 2)};
    request.beam_reinf_results = {reinf_result(1, 1, none)};
    qor::log::capture log;
    store(project, request);

    // 2 node + 3 beam + 1 reinforcement results give the 6 records counted in the single info
    // line.
    EXPECT_EQ(log.lines(), (std::vector<qor::log::captured_line>{
                               {qor::log::info, "tessarin.model.fea.Project_Service:0: imported 6 result records"}}));
    EXPECT_EQ(project.rows("node_result") + project.rows("beam_result") + project.rows("beam_reinf_result"), 6);
    EXPECT_FALSE(project.in_transaction());
}

// A request without results still logs 0, then rolls back and never commits.
TEST(AddResult, EmptyRequestRollsBackInsteadOfCommitting) {
    ResultsProject project;
    project.record_statements();
    qor::log::capture log;
    store(project, AddResultRequest{});

    EXPECT_EQ(log.texts(), std::vector<std::string>{"tessarin.model.fea.Project_Service:0: imported 0 result records"});
    EXPECT_FALSE(project.in_transaction());
    ASSERT_FALSE(project.statements.empty());
    EXPECT_EQ(project.statements.back().rfind("ROLLBACK", 0), 0u) << project.statements.back();
    for (const auto& sql : project.statements) EXPECT_NE(sql.rfind("COMMIT", 0), 0u) << sql;
}

// The unspoilt rows use load cases 1 and 2 and entities 1 and 2, which the project accepts.
// Setting one id to 99 breaks a foreign key.
TEST(AddResult, ARowThatBreaksAForeignKeyStoresNothingOfTheRequest) {
    struct Case {
        const char* what;
        void (*spoil)(AddResultRequest&);
    };
    const Case cases[] = {
        {"node result of an unknown load case", [](AddResultRequest& r) { r.node_results.back().lc = 99; }},
        {"beam result of an unknown load case", [](AddResultRequest& r) { r.beam_results.back().lc = 99; }},
        {"beam result of an unknown entity", [](AddResultRequest& r) { r.beam_results.back().entity_id = 99; }},
        {"reinforcement of an unknown entity", [](AddResultRequest& r) { r.beam_reinf_results.back().entity_id = 99; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResultsProject project;
        AddResultRequest request;
        request.node_results = {node_result(1, 1, {}), node_result(2, 1, {1.0})};
        request.beam_results = {beam_result(1, 1), beam_result(2, 2)};
        request.beam_reinf_results = {reinf_result(1, 1, none), reinf_result(1, 2, 0.5)};
        c.spoil(request);
        qor::log::capture log;
        GenericReply reply;

        // The failing row rolls back the rows stored before it in the same request, no log line is
        // written, and no transaction is left open.
        EXPECT_ANY_THROW(add_result(project.context(), request, reply));
        EXPECT_TRUE(log.texts().empty());
        EXPECT_FALSE(project.in_transaction());
        EXPECT_EQ(project.rows("node_result"), 0);
        EXPECT_EQ(project.rows("beam_result"), 0);
        EXPECT_EQ(project.rows("beam_reinf_result"), 0);
    }
}

}  // namespace
}  // namespace tessarin::model::fea
