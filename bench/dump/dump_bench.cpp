// feactl's dump and load of a large project beside SQLite's own command-line
// shell doing the same with SQL text: `.dump` of the same file, and reading
// that text into a new file. One run each, on one project built by the
// module's own bulk writes (nodes, quads and node results, every row with its
// raw record).
//
//   dump_bench [scale]   scale 1 (default): 1M nodes, 1M quads, 1M node
//                        results; 0.1 for a quick look. Needs `sqlite3` on
//                        the PATH (Debian package sqlite3) for the anchors.
//
// Ratio is anchor time / our time: above 1 we are faster.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>

#include <boost/log/core.hpp>

#include "dump/project_dump.h"
#include "dump/project_load.h"
#include "sample_data.h"
#include "scratch_project.h"
#include "tessarin/model/fea/model/finite_elements.h"
#include "tessarin/model/fea/results/add_result.h"

namespace {

namespace fs = std::filesystem;
using namespace tessarin::model::fea;

double seconds_of(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void shell(const std::string& command) {
    if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

double mib(const fs::path& file) { return static_cast<double>(fs::file_size(file)) / (1 << 20); }

void print_row(const char* what, double anchor, double ours, double anchor_mib, double ours_mib) {
    std::printf("%-6s %12.2f %10.2f %6.2f   %12.1f %10.1f\n", what, anchor, ours, anchor / ours, anchor_mib,
                ours_mib);
    std::fflush(stdout);
}

void fill(storage_bench::ScratchProject& project, int rows) {
    tessarin::GenericReply reply;
    add_finite_elements(project.context(), storage_bench::mesh(rows, rows, 0), reply);
    project.exec("INSERT INTO db_log (yyyy, mm, dd, sec, source) VALUES (2024, 1, 1, 0, 'bench')");
    project.exec("INSERT INTO loadcase_info (id, title, lcnum, dc, src) VALUES (1, 'LC 1', 1, 1, 1)");
    AddResultRequest results;
    results.node_results.reserve(rows);
    for (int i = 0; i < rows; ++i) {
        NodeResult& r = results.node_results.emplace_back();
        r.element = i + 1;
        r.lc = 1;
        r.ux = 1e-3 * i;
        r.uz = -0.5e-3 * (i % 13);
        r.urx = 1e-5;
    }
    add_result(project.context(), std::move(results), reply);
}

}  // namespace

int main(int argc, char** argv) {
    const double scale = argc > 1 ? std::max(0.001, std::atof(argv[1])) : 1.0;
    const int rows = static_cast<int>(1000000 * scale);
    boost::log::core::get()->set_logging_enabled(false);
    try {
        if (std::system("sqlite3 -version > /dev/null") != 0)
            throw std::runtime_error("the anchors need sqlite3 on the PATH (Debian package sqlite3)");
        storage_bench::ScratchProject project;
        fill(project, rows);
        const fs::path dir = project.dir;
        const fs::path dump = dir / "dump.json", sql = dir / "dump.sql";
        const fs::path loaded = dir / "loaded.db", from_sql = dir / "from-sql.db";
        std::printf("%d nodes, %d quads, %d node results: project file %.1f MiB\n\n", rows, rows, rows,
                    mib(project.filename));
        std::printf("%-6s %12s %10s %6s   %12s %10s\n", "", "sqlite3 (s)", "feactl (s)", "ratio", "sqlite3 MiB",
                    "feactl MiB");

        const double sqlite_dump = seconds_of([&] { shell("sqlite3 '" + project.filename + "' .dump > '" + sql.string() + "'"); });
        const double our_dump = seconds_of([&] {
            std::ofstream out(dump, std::ios::binary);
            feactl::dump::dump_project(project.filename, out);
            out.close();
            if (!out) throw std::runtime_error("cannot write " + dump.string());
        });
        print_row("dump", sqlite_dump, our_dump, mib(sql), mib(dump));

        const double sqlite_load =
            seconds_of([&] { shell("sqlite3 '" + from_sql.string() + "' < '" + sql.string() + "'"); });
        const double our_load = seconds_of([&] { feactl::dump::load_project(dump.string(), loaded.string()); });
        print_row("load", sqlite_load, our_load, mib(from_sql), mib(loaded));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dump_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
