// add_result and get_objects_results beside raw sqlite3.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "raw_sqlite.h"
#include "scratch_project.h"
#include "storage_cases.h"
#include "tessarin/model/fea/query/get_objects_results.h"
#include "tessarin/model/fea/results/add_result.h"

namespace storage_bench {

namespace {

using namespace tessarin::model::fea;

// Beam results cycle their entity_id over this many entity rows.
constexpr int entity_count = 1000;

// One load case and the structural lines that beam results belong to.
std::shared_ptr<ScratchProject> project_for_results() {
    auto project = std::make_shared<ScratchProject>();
    project->exec("INSERT INTO db_log (yyyy, mm, dd, sec, source) VALUES (2024, 1, 1, 0, 'bench')");
    project->exec("INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'LC 1', 1, 1, 1)");
    // The recursive CTE yields i = 1 to entity_count and inserts one entity per i, with guid
    // 'line-i', type 2 and an empty raw blob.
    project->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                  std::to_string(entity_count) +
                  ") INSERT INTO entity (number, guid, type, raw) SELECT i, 'line-' || i, 2, x'' FROM n");
    return project;
}

// Most nodes carry no support; every beam result has section forces, every
// other one also a secondary torsional moment, so two statement texts occur.
AddResultRequest results(int nodes, int beams) {
    AddResultRequest request;
    request.node_results.reserve(nodes);
    for (int i = 0; i < nodes; ++i) {
        NodeResult& r = request.node_results.emplace_back();
        r.element = i + 1;
        r.lc = 1;
        r.ux = 1e-3 * i;
        r.uy = -2e-3;
        r.uz = 0.5e-3 * (i % 13);
        r.urx = r.ury = r.urz = 1e-5;
        r.urb = 0;
    }
    request.beam_results.reserve(beams);
    for (int i = 0; i < beams; ++i) {
        BeamResult& r = request.beam_results.emplace_back();
        // Five beam results share each element: i = 0..4 gives element 1 and i = 5..9 gives
        // element 2. Their x and s step through 0, 0.25, 0.5, 0.75 and 1.0.
        r.element = i / 5 + 1;
        r.lc = 1;
        // With entity_count 1000, i = 999 gives entity_id 1000 and i = 1000 wraps back to 1.
        r.entity_id = 1 + i % entity_count;
        r.x = r.s = 0.25 * (i % 5);
        r.n = -10.0 * i;
        r.shear_force_y = 1.5;
        r.shear_force_z = -2.5;
        r.torsional_moment = 0.1;
        r.bending_moment_y = 3.0 * (i % 7);
        r.bending_moment_z = -1.0;
        // Only odd i set the secondary torsional moment, so half the rows need the twelve-column
        // statement.
        if (i % 2) r.torsional_moment_2 = 0.01;
    }
    return request;
}

const char* const node_insert =
    "INSERT INTO node_result (element, lc, ux, uy, uz, urx, ury, urz, urb) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const beam_insert =
    "INSERT INTO beam_result (element, lc, entity_id, x, s, n, vy, vz, mt, my, mz) VALUES (?, ?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?);";
const char* const beam_insert_mt2 =
    "INSERT INTO beam_result (element, lc, entity_id, x, s, n, vy, vz, mt, my, mz, mt2) VALUES (?, ?, ?, ?, ?, ?, ?, "
    "?, ?, ?, ?, ?);";

std::string count_text(int n) {
    // 1000000 gives "1M" and 100000 gives "100k". Other values are truncated to thousands, so 1500
    // gives "1k" and 999 gives "0k".
    return n % 1000000 == 0 ? std::to_string(n / 1000000) + "M" : std::to_string(n / 1000) + "k";
}

Case add_results(int nodes, int beams) {
    Case c;
    c.name = "add_result " + count_text(nodes) + " node, " + count_text(beams) + " beam results";
    c.goal = 0.7;
    // The outer lambda builds the project and the request before the clock starts. Only the
    // returned inner lambda is the measured work.
    c.anchor = [=] {
        auto project = project_for_results();
        auto request = std::make_shared<AddResultRequest>(results(nodes, beams));
        return [=] {
            sqlite3* db = project->handle();
            // All inserts run in one transaction, so SQLite does not commit after each row.
            project->exec("BEGIN");
            {
                RawStatement insert(db, node_insert);
                for (const NodeResult& r : request->node_results) {
                    insert.bind(1, r.element);
                    insert.bind(2, r.lc);
                    insert.bind(3, r.ux);
                    insert.bind(4, r.uy);
                    insert.bind(5, r.uz);
                    insert.bind(6, r.urx);
                    insert.bind(7, r.ury);
                    insert.bind(8, r.urz);
                    insert.bind(9, r.urb);
                    insert.insert();
                }
            }
            {
                // Both statement texts are prepared once. Each row picks one by whether its
                // torsional_moment_2 is set.
                RawStatement plain(db, beam_insert), with_mt2(db, beam_insert_mt2);
                for (const BeamResult& r : request->beam_results) {
                    RawStatement& insert = r.torsional_moment_2.is_nothing() ? plain : with_mt2;
                    insert.bind(1, r.element);
                    insert.bind(2, r.lc);
                    insert.bind(3, r.entity_id);
                    insert.bind(4, r.x);
                    insert.bind(5, r.s);
                    insert.bind(6, r.n);
                    insert.bind(7, r.shear_force_y);
                    insert.bind(8, r.shear_force_z);
                    insert.bind(9, r.torsional_moment);
                    insert.bind(10, r.bending_moment_y);
                    insert.bind(11, r.bending_moment_z);
                    // Parameter 12 exists only in the twelve-column statement, which is the one
                    // chosen whenever this value is present.
                    if (!r.torsional_moment_2.is_nothing()) insert.bind(12, r.torsional_moment_2.value());
                    insert.insert();
                }
            }
            project->exec("COMMIT");
        };
    };
    c.operation = [=] {
        auto project = project_for_results();
        auto request = std::make_shared<AddResultRequest>(results(nodes, beams));
        return [=] {
            tessarin::GenericReply reply;
            // The request is moved into add_result, which leaves the shared copy moved-from after
            // the call.
            add_result(project->context(), std::move(*request), reply);
        };
    };
    return c;
}

std::shared_ptr<ScratchProject> project_with_beam_results(int beams) {
    auto project = project_for_results();
    tessarin::GenericReply reply;
    // The beam results are written through add_result itself, with no node results, while the
    // project is prepared and before any timing.
    add_result(project->context(), results(0, beams), reply);
    return project;
}

// The query of get_objects_results with an empty condition.
const char* const results_query =
    "SELECT  entity.id, guid, number, beam_result.lc AS lc, beam_result.s, beam_result.n, beam_result.vy, "
    "beam_result.vz, beam_result.mt, beam_result.my, beam_result.mz, beam_result.mb  FROM entity INNER JOIN "
    "beam_result ON entity.id = beam_result.entity_id  ORDER BY entity.id, lc";

// Holds the columns the anchor copies per row. forces[8] takes result columns 4 to 11: s, n, vy,
// vz, mt, my, mz and mb.
struct ResultRow {
    int entity_id;
    std::string guid;
    int lc;
    double forces[8];
};

Case objects_results(int beams) {
    Case c;
    c.name = "get_objects_results over " + count_text(beams) + " beam results";
    c.goal = 0.5;
    c.anchor = [=] {
        auto project = project_with_beam_results(beams);
        // The rows vector lives outside the timed lambda, so the copied rows are still held when
        // it returns.
        auto rows = std::make_shared<std::vector<ResultRow>>();
        return [=] {
            RawStatement select(project->handle(), results_query);
            sqlite3_stmt* s = select.get();
            while (select.next_row()) {
                ResultRow& row = rows->emplace_back();
                row.entity_id = sqlite3_column_int(s, 0);
                // The text pointer is valid only until the next step, so it is copied into the
                // string here. Column 2 (number) is not copied.
                row.guid = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
                row.lc = sqlite3_column_int(s, 3);
                for (int i = 0; i < 8; ++i) row.forces[i] = sqlite3_column_double(s, 4 + i);
            }
        };
    };
    c.operation = [=] {
        auto project = project_with_beam_results(beams);
        auto reply = std::make_shared<EntitiesForcesResultsReply>();
        // A default request has the empty condition that results_query reproduces.
        return [=] { get_objects_results(project->context(), GetEntitiesResultsRequest{}, *reply); };
    };
    return c;
}

}  // namespace

std::vector<Case> result_cases(double scale) {
    // Scales each full size and keeps at least 1. Scale 0.1 gives 100000 rows, named "100k".
    auto n = [scale](int full) { return std::max(1, int(full * scale)); };
    return {add_results(n(1000000), n(1000000)), objects_results(n(1000000))};
}

}  // namespace storage_bench
