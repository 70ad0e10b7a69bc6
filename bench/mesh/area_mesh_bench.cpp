// Times get_mesh of both kinds beside its anchor, running the same two
// statements and reading the same rows into column vectors, on two areas:
//   a plain slab of 1000 x 1000 quadrilaterals (1,000,000 elements), where
//   building the vertices, the edge count and the node map dominates;
//   a perforated slab with 10,000 openings, where chaining the boundary of
//   every opening dominates.
// Prints one table row per mesh with the best of several runs and the ratio
// mesh / anchor.
//
//   area_mesh_bench [runs]     (default 3)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>

#include <qor/log/sinks.h>

#include "tessarin/model/fea/mesh/get_mesh.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin/model/fea/storage/schema_recreation.h"

namespace {

using namespace tessarin::model::fea;
using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

constexpr int area_number = 1;

const char* const shell_node_query =
    "select number, x, y, z from node where number in\n(\n select distinct(node0) as number from\n (\n"
    "  select number, node0 from quad where area = ?\n  union\n  select number, node1 from quad where area = ?\n"
    "  union\n  select number, node2 from quad where area = ?\n  union\n"
    "  select number, node3 from quad where area = ?\n )\n)\n";
const char* const triangle_node_query =
    "\nselect number, x, y, z from node where number in\n(\n   select distinct(node0) as number from\n   (\n"
    "   select number, node0 from quad where area = ?\n   union\n   select number, node1 from quad where area = ?\n"
    "   union\n   select number, node2 from quad where area = ?\n   union\n"
    "   select number, node3 from quad where area = ?\n   )\n)\n";
const char* const element_query = "select node0, node1, node2, node3 from quad where area = ?";

// A slab of nx by ny cells, without the cells for which `opening` holds.
void store_slab(Poco::Data::Session& session, int nx, int ny, const std::function<bool(int, int)>& opening) {
    std::vector<int> number;
    std::vector<double> x, y, z;
    for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) {
            number.push_back(1 + j * (nx + 1) + i);
            x.push_back(0.5 * i);
            y.push_back(0.5 * j);
            z.push_back(0.0);
        }
    std::vector<int> node0, node1, node2, node3;
    for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i) {
            if (opening(i, j)) continue;
            const int n = 1 + j * (nx + 1) + i;
            node0.push_back(n);
            node1.push_back(n + 1);
            node2.push_back(n + nx + 2);
            node3.push_back(n + nx + 1);
        }
    std::vector<int> area(node0.size(), area_number);
    session.begin();
    session << "insert into node (number, x, y, z) values (?, ?, ?, ?)", use(number), use(x), use(y), use(z), now;
    session << "insert into quad (node0, node1, node2, node3, area) values (?, ?, ?, ?, ?)", use(node0), use(node1),
        use(node2), use(node3), use(area), now;
    session.commit();
    std::printf("stored %zu nodes and %zu quadrilaterals\n", number.size(), node0.size());
}

std::size_t read_rows(Poco::Data::Session& session, const char* node_query) {
    int area = area_number;
    std::vector<int> number, node0, node1, node2, node3;
    std::vector<double> x, y, z;
    session << node_query, bind(area), bind(area), bind(area), bind(area), into(number), into(x), into(y), into(z),
        now;
    session << element_query, bind(area), into(node0), into(node1), into(node2), into(node3), now;
    return number.size() + node0.size();
}

double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void measure(const char* slab, const ProjectContext& project, int runs) {
    for (int mesh_type : {2, 3}) {
        const char* node_query = mesh_type == 2 ? triangle_node_query : shell_node_query;
        std::size_t vertices = 0, outlines = 0;
        // Alternating runs, best of each, so that load from elsewhere on the
        // machine hits both sides alike.
        double anchor = 1e300, mesh = 1e300;
        for (int run = 0; run < runs; ++run) {
            anchor = std::min(anchor, seconds([&] { read_rows(project.session, node_query); }));
            mesh = std::min(mesh, seconds([&] {
                                MeshQueryResponse reply;
                                get_mesh(project, MeshQuery{std::to_string(area_number), mesh_type}, reply);
                                vertices = reply.mesh.vertices.size();
                                outlines = reply.mesh.outlines.size();
                            }));
        }
        std::printf("%-22s %-9s %10zu %9zu %11.3f %11.3f %7.2f\n", slab, mesh_type == 2 ? "triangle" : "shell",
                    vertices, outlines, anchor, mesh, mesh / anchor);
    }
}

void run_slab(const char* name, int nx, int ny, const std::function<bool(int, int)>& opening, int runs) {
    const auto dir = std::filesystem::temp_directory_path() / ("area_mesh_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string filename = (dir / "slab.db").string();
    {
        Poco::Data::Session session(Poco::Data::SQLite::Connector::KEY, filename, 60);
        session << "PRAGMA foreign_keys = true", now;
        recreate_schema(session);
        store_slab(session, nx, ny, opening);
        const std::string id = "bench";
        const std::string project_name = "slab";
        measure(name, ProjectContext{id, filename, project_name, session}, runs);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    Poco::Data::SQLite::Connector::registerConnector();
    // Log lines are formatted and written as in service, but to nowhere: the
    // logging core would print them to the console without a sink.
    std::ostream nowhere(nullptr);
    qor::log::add_console_sink(qor::log::info, nowhere);
    std::printf("%-22s %-9s %10s %9s %11s %11s %7s\n", "area", "mesh", "vertices", "outlines", "anchor [s]",
                "get_mesh [s]", "ratio");
    run_slab("1,000,000 quads", 1000, 1000, [](int, int) { return false; }, runs);
    // Openings of one cell at every third cell: 100 x 100 of them.
    run_slab("10,000 openings", 300, 300, [](int i, int j) { return i % 3 == 1 && j % 3 == 1; }, runs);
}
