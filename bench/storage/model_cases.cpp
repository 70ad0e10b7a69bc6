// add_finite_elements, add_object and get_objects beside raw sqlite3.
#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <boost/log/core.hpp>
#include <qor/log/global_log.h>
#include <qor/log/sinks.h>

#include "raw_sqlite.h"
#include "sample_data.h"
#include "scratch_project.h"
#include "storage_cases.h"
#include "tessarin/model/fea/model/entities.h"
#include "tessarin/model/fea/model/finite_elements.h"
#include "tessarin/model/fea/model/objects.h"

namespace storage_bench {

namespace {

using namespace tessarin::model::fea;
using Rows = std::vector<std::vector<uint8_t>>;

// Counts are truncated, not rounded. For example, 200000 gives "200k", while a count below 1000,
// such as 500, gives "0k".
std::string count_text(int n) {
    return n % 1000000 == 0 ? std::to_string(n / 1000000) + "M" : std::to_string(n / 1000) + "k";
}

Case finite_elements(int nodes, int quads, int beams) {
    Case c;
    c.name = "add_finite_elements " + count_text(nodes) + " nodes, " + count_text(quads) + " quads, " +
             count_text(beams) + " beams";
    c.goal = 0.7;
    // The anchor writes the same rows with raw sqlite3 in a single transaction. Each insert
    // statement is prepared once per table and rebound for every row. The raw blobs are encoded
    // before the clock starts.
    c.anchor = [=] {
        auto project = std::make_shared<ScratchProject>();
        auto request = std::make_shared<AddFiniteElements>(mesh(nodes, quads, beams));
        auto raw = std::make_shared<std::vector<Rows>>(
            std::vector<Rows>{encoded(request->nodes), encoded(request->beams), encoded(request->quads)});
        return [=] {
            sqlite3* db = project->handle();
            project->exec("BEGIN");
            {
                // Each statement lives in its own block, so it is gone before the next table's
                // statement and before COMMIT.
                RawStatement insert(db, "insert into node (number, x, y, z, raw) values (?, ?, ?, ?, ?)");
                for (std::size_t i = 0; i < request->nodes.size(); ++i) {
                    const FENode& n = request->nodes[i];
                    insert.bind(1, n.number);
                    insert.bind(2, n.position.x);
                    insert.bind(3, n.position.y);
                    insert.bind(4, n.position.z);
                    insert.bind(5, (*raw)[0][i]);
                    insert.insert();
                }
            }
            {
                RawStatement insert(db,
                                    "insert into beam (number, node0, node1, line, local_z_x, local_z_y, local_z_z, "
                                    "raw) values (?, ?, ?, ?, ?, ?, ?, ?)");
                for (std::size_t i = 0; i < request->beams.size(); ++i) {
                    const FEBeam& b = request->beams[i];
                    insert.bind(1, b.number);
                    insert.bind(2, b.node0);
                    insert.bind(3, b.node1);
                    insert.bind(4, b.structural_line);
                    insert.bind(5, b.local_z.x);
                    insert.bind(6, b.local_z.y);
                    insert.bind(7, b.local_z.z);
                    insert.bind(8, (*raw)[1][i]);
                    insert.insert();
                }
            }
            {
                RawStatement insert(db,
                                    "insert into quad (number, node0, node1, node2, node3, area, raw) values (?, ?, ?, "
                                    "?, ?, ?, ?)");
                for (std::size_t i = 0; i < request->quads.size(); ++i) {
                    const FEQuad& q = request->quads[i];
                    insert.bind(1, q.number);
                    insert.bind(2, q.node0);
                    insert.bind(3, q.node1);
                    insert.bind(4, q.node2);
                    insert.bind(5, q.node3);
                    insert.bind(6, q.structural_area);
                    insert.bind(7, (*raw)[2][i]);
                    insert.insert();
                }
            }
            project->exec("COMMIT");
        };
    };
    c.operation = [=] {
        auto project = std::make_shared<ScratchProject>();
        auto request = std::make_shared<AddFiniteElements>(mesh(nodes, quads, beams));
        // The operation gets a fresh project and request of its own. The request is moved into
        // add_finite_elements, so this work runs once.
        return [=] {
            tessarin::GenericReply reply;
            add_finite_elements(project->context(), std::move(*request), reply);
        };
    };
    return c;
}

Case add_objects(int count) {
    Case c;
    c.name = "add_object " + count_text(count) + " entities";
    c.goal = 0.7;
    c.anchor = [=] {
        auto project = std::make_shared<ScratchProject>();
        // The anchor stores what the operation stores: normalised guids.
        auto request = std::make_shared<CREATE>(entities(count));
        for (Entity& e : request->entities) e.guid = normalize_guid(e.guid);
        // The rows are encoded after the guids are normalised, so each blob carries the normalised
        // guid just as the operation's would.
        auto raw = std::make_shared<Rows>(encoded(request->entities));
        return [=] {
            project->exec("BEGIN");
            {
                RawStatement insert(project->handle(),
                                    "insert into entity (number, guid, type, raw) values (?, ?, ?, ?)");
                for (std::size_t i = 0; i < request->entities.size(); ++i) {
                    const Entity& e = request->entities[i];
                    insert.bind(1, e.no);
                    insert.bind(2, e.guid);
                    insert.bind(3, e.type);
                    insert.bind(4, (*raw)[i]);
                    insert.insert();
                }
            }
            project->exec("COMMIT");
        };
    };
    c.operation = [=] {
        auto project = std::make_shared<ScratchProject>();
        auto request = std::make_shared<CREATE>(entities(count));
        return [=] {
            tessarin::GenericReply reply;
            add_object(project->context(), std::move(*request), reply);
        };
    };
    return c;
}

// In the measuring child only: the parent's sink stays as it is.
void log_at_warning() {
    // The stream has no buffer, so anything the sink writes to it is dropped. The threshold at
    // warning means get_objects' info lines are filtered out before they are formatted.
    static std::ostream nowhere(nullptr);
    boost::log::core::get()->remove_all_sinks();
    qor::log::add_console_sink(qor::log::warning, nowhere);
    qor::log::set_threshold(qor::log::warning);
}

// The entities are stored through add_object during preparation, so the table already holds count
// rows when the clock starts.
std::shared_ptr<ScratchProject> project_with_entities(int count) {
    auto project = std::make_shared<ScratchProject>();
    tessarin::GenericReply reply;
    add_object(project->context(), entities(count), reply);
    return project;
}

// `info_lines`: whether the line that get_objects writes per entity is
// formatted (a server logging at info) or filtered out (one logging at
// warning); at a few microseconds a line it costs more than the rest of the
// row. The anchor writes no lines either way.
Case get_all_objects(int count, bool info_lines) {
    Case c;
    c.name = "get_objects " + count_text(count) + " entities" + (info_lines ? "" : ", log at warning");
    c.goal = 0.5;
    c.anchor = [=] {
        auto project = project_with_entities(count);
        auto rows = std::make_shared<Rows>();
        return [=] {
            // The anchor reads only the raw column and copies each blob as it is, with no
            // decoding. The rows land in a vector owned outside the work, so they are still held
            // when the work returns.
            RawStatement select(project->handle(), "select raw from entity");
            while (select.next_row()) {
                auto data = static_cast<const uint8_t*>(sqlite3_column_blob(select.get(), 0));
                rows->emplace_back(data, data + sqlite3_column_bytes(select.get(), 0));
            }
        };
    };
    c.operation = [=] {
        auto project = project_with_entities(count);
        // The reply is owned outside the work for the same reason as the anchor's rows: what
        // get_objects returns stays resident after the timed call.
        auto reply = std::make_shared<ALL_ENTITIES>();
        // The logging change runs during preparation, before the clock starts, and only for the
        // operation, not for the anchor.
        if (!info_lines) log_at_warning();
        return [=] { get_objects(project->context(), GET_ALL_ENTITIES{}, *reply); };
    };
    return c;
}

}  // namespace

std::vector<Case> model_cases(double scale) {
    // Every count is scaled and floored at 1. For example, scale 0.1 gives 100000 nodes, 100000
    // quads, 20000 beams and 10000 entities. The arguments to finite_elements are in the order
    // nodes, quads, beams.
    auto n = [scale](int full) { return std::max(1, int(full * scale)); };
    return {finite_elements(n(1000000), n(1000000), n(200000)), add_objects(n(100000)),
            get_all_objects(n(100000), true), get_all_objects(n(100000), false)};
}

}  // namespace storage_bench
