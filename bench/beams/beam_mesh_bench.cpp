// Times get_mesh_for_beams on 100,000 straight members beside its anchor:
// the same two statements run the same way (one row per execution) reading
// the same rows, without decoding or sweeping anything. Members run in all
// directions, every tenth vertical, over 50 rectangular sections.
// Prints the best of several alternating runs and the ratio mesh / anchor.
//
//   beam_mesh_bench [runs]     (default 9)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <Poco/Data/LOB.h>
#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Session.h>
#include <Poco/Data/Statement.h>
#include <bond/ext/bytes.h>

#include "model_fea_types.h"
#include "tessarin/model/fea/mesh/get_mesh_for_beams.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin/model/fea/storage/schema_recreation.h"

namespace {

using namespace tessarin::model;
using namespace tessarin::model::fea;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::range;
using Poco::Data::Keywords::use;

// 100,000 members over 50 sections: each member's profile is 1 + no % 50, which always falls in
// 1..50. So every member refers to a section that store_sections writes.
constexpr int member_count = 100'000;
constexpr int section_count = 50;

geometry::Point3d point(double x, double y, double z) {
    geometry::Point3d p;
    p.x = x;
    p.y = y;
    p.z = z;
    return p;
}

// Turns the encoded Bond bytes into the BLOB type that Poco binds to the raw column.
Poco::Data::BLOB blob_of(const bond::blob& bytes) { return Poco::Data::BLOB(bytes.data(), bytes.size()); }

// Rectangles closed by their first corner, as modellers store them.
void store_sections(Poco::Data::Session& session) {
    // Collects the columns into vectors so that one bulk insert writes all 50 rows. For example, s
    // = 1 gives b = 0.11 and h = 0.22, a rectangle spanning y ±0.11 and z ±0.22 in the x = 0
    // plane. s = 50 gives ±0.6 by ±1.2.
    std::vector<int> number;
    std::vector<Poco::Data::BLOB> raw;
    for (int s = 1; s <= section_count; ++s) {
        const double b = 0.1 + 0.01 * s, h = 0.2 + 0.02 * s;
        CrossSectionGeometry section;
        section.number = s;
        section.boundary.points = {point(0, -b, -h), point(0, b, -h), point(0, b, h), point(0, -b, h), point(0, -b, -h)};
        number.push_back(s);
        raw.push_back(blob_of(bond::to_compact_binary(section)));
    }
    session << "insert into cross_section (number, raw) values (?, ?)", use(number), use(raw), now;
}

// Places members on a grid 317 wide with 3 m spacing. For example, no = 318 starts at (3, 3, 0)
// and ends at (5.8, 3.9, 0). The guid suffix 1000 + no % 9000 is always four digits, so guids
// repeat every 9000 members. Type 1 is the value read_rows filters on.
Entity member(int no) {
    Entity entity;
    entity.no = no;
    entity.type = 1;
    entity.guid = "0f8fad5b-d9cb-469f-a165-70867728" + std::to_string(1000 + no % 9000);
    StructuralLine& line = entity.sln.set();
    Member& m = line.member.set();
    m.start.profile = 1 + no % section_count;
    m.end.profile = m.start.profile;
    geometry::AnyCurve curve;
    geometry::Line& axis = curve.line.set();
    const double x = (no % 317) * 3.0, y = (no / 317) * 3.0;
    axis.from = point(x, y, 0);
    // Every tenth member, for example no = 10 from (30, 0, 0), rises straight up 3.5 m. The others
    // run sideways with small rises of 0, 0.2 or 0.4.
    axis.to = no % 10 == 0 ? point(x, y, 3.5) : point(x + 2.5 + (no % 7) * 0.1, y + (no % 5) * 0.3, (no % 3) * 0.2);
    line.geometry.push_back(curve);
    return entity;
}

// Encodes all 100,000 entities into four column vectors and writes them with one insert. The
// caller's transaction holds it together with the sections.
void store_members(Poco::Data::Session& session) {
    std::vector<int> number, type;
    std::vector<std::string> guid;
    std::vector<Poco::Data::BLOB> raw;
    for (int no = 1; no <= member_count; ++no) {
        const Entity entity = member(no);
        number.push_back(entity.no);
        type.push_back(entity.type);
        guid.push_back(entity.guid);
        raw.push_back(blob_of(bond::to_compact_binary(entity)));
    }
    session << "insert into entity (number, guid, type, raw) values (?, ?, ?, ?)", use(number), use(guid), use(type),
        use(raw), now;
}

// The operation's reads, row by row, with nothing done to the rows.
std::size_t read_rows(Poco::Data::Session& session) {
    // Sums the blob sizes so that the reads produce a result. Each row is only counted, never
    // decoded.
    std::size_t bytes = 0;
    int number = 0;
    Poco::Data::BLOB raw;
    Poco::Data::Statement sections(session);
    // range(0, 1) makes each execute fetch a single row, so the anchor pays one execution per row,
    // as the operation does.
    sections << "select number, raw from cross_section", into(number), into(raw), range(0, 1);
    while (!sections.done()) {
        // A zero from execute means no row came back, which also ends the loop on an empty table.
        if (sections.execute() == 0) break;
        bytes += raw.size();
    }
    int type = 1;
    Poco::Data::Statement entities(session);
    entities << "select raw from entity where type = ?", use(type), into(raw), range(0, 1);
    while (!entities.done()) {
        if (entities.execute() == 0) break;
        bytes += raw.size();
    }
    return bytes;
}

// Uses steady_clock so that a change of the system clock cannot distort a timing.
double seconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric or negative argument gives at most 0 from atoi and is raised to 1 run.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    Poco::Data::SQLite::Connector::registerConnector();
    // Naming the directory by process id keeps concurrent runs from sharing one database file.
    const auto dir = std::filesystem::temp_directory_path() / ("beam_mesh_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string filename = (dir / "frame.db").string();
    {
        // The third argument is the session's connection timeout in seconds.
        Poco::Data::Session session(Poco::Data::SQLite::Connector::KEY, filename, 60);
        session << "PRAGMA foreign_keys = true", now;
        recreate_schema(session);
        // One transaction around all 100,050 inserts, so the rows are committed together rather
        // than one by one.
        session.begin();
        store_sections(session);
        store_members(session);
        session.commit();
        std::printf("stored %d sections and %d structural lines\n", section_count, member_count);

        const std::string id = "bench";
        const std::string project_name = "frame";
        const ProjectContext project{id, filename, project_name, session};
        std::size_t vertices = 0;
        // The host's speed drifts within seconds, so the two take turns and
        // each keeps its fastest run.
        double anchor = 1e300;
        // Starting at 1e300 lets the first run's time replace the value.
        double mesh = 1e300;
        for (int run = 0; run < runs; ++run) {
            anchor = std::min(anchor, seconds([&] { read_rows(session); }));
            mesh = std::min(mesh, seconds([&] {
                                MeshQueryResponse reply;
                                // Only the last run's vertex count is kept. Every run reads the
                                // same rows, so each run's count should be the same.
                                get_mesh_for_beams(project, MeshQuery{"", 2}, reply);
                                vertices = reply.mesh.vertices.size();
                            }));
        }
        std::printf("%-10s %11s %11s %13s %7s\n", "members", "vertices", "anchor [s]", "beam mesh [s]", "ratio");
        // The ratio is mesh time over anchor time. For example, an anchor of 0.40 s and a mesh of
        // 1.00 s print 2.50, meaning the mesh takes 2.5 times as long as the bare reads.
        std::printf("%-10d %11zu %11.3f %13.3f %7.2f\n", member_count, vertices, anchor, mesh, mesh / anchor);
    }
    // Runs after the session's scope has closed, so the database file is no longer in use when it
    // is deleted.
    std::filesystem::remove_all(dir);
}
