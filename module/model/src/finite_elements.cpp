#include "tessarin/model/fea/model/finite_elements.h"

#include <qor/log/global_log.h>

#include "raw_record.h"
#include "tessarin/model/fea/database/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

namespace {

// One function per table writes its row, so that the statements can later be
// prepared once per request without touching the loop below.

void insert_node(Poco::Data::Session& session, const FENode& node) {
    Poco::Data::BLOB raw = to_raw(node);
    int32_t number = node.number;
    double x = node.position.x, y = node.position.y, z = node.position.z;
    session << "insert into node (number, x, y, z, raw) values (?, ?, ?, ?, ?)", use(number), use(x), use(y), use(z),
        use(raw), now;
}

void insert_beam(Poco::Data::Session& session, const FEBeam& beam) {
    Poco::Data::BLOB raw = to_raw(beam);
    int32_t number = beam.number, node0 = beam.node0, node1 = beam.node1, line = beam.structural_line;
    double x = beam.local_z.x, y = beam.local_z.y, z = beam.local_z.z;
    session << "insert into beam (number, node0, node1, line, local_z_x, local_z_y, local_z_z, raw) values (?, ?, ?, "
               "?, ?, ?, ?, ?)",
        use(number), use(node0), use(node1), use(line), use(x), use(y), use(z), use(raw), now;
}

void insert_quad(Poco::Data::Session& session, const FEQuad& quad) {
    Poco::Data::BLOB raw = to_raw(quad);
    int32_t number = quad.number, node0 = quad.node0, node1 = quad.node1, node2 = quad.node2, node3 = quad.node3;
    int32_t area = quad.structural_area;
    session << "insert into quad (number, node0, node1, node2, node3, area, raw) values (?, ?, ?, ?, ?, ?, ?)",
        use(number), use(node0), use(node1), use(node2), use(node3), use(area), use(raw), now;
}

}  // namespace

void add_finite_elements(const ProjectContext& project, AddFiniteElements request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    std::size_t count = 0;
    for (const FENode& node : request.nodes) {
        insert_node(project.session, node);
        ++count;
    }
    for (const FEBeam& beam : request.beams) {
        insert_beam(project.session, beam);
        ++count;
    }
    for (const FEQuad& quad : request.quads) {
        insert_quad(project.session, quad);
        ++count;
    }
    guard.commit();
    QOR_LOG(0) << project.id << ": imported " << count << " finite elements";
}

}  // namespace tessarin::model::fea
