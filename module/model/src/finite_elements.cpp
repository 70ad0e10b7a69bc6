#include "tessarin/model/fea/model/finite_elements.h"

#include <cstddef>
#include <vector>

#include <qor/log/global_log.h>

#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/record_buffer.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

namespace {

// One statement per table, compiled once per request and reused for every row
// of its list, and one buffer per table that each record is encoded over.
struct NodeInserter {
    explicit NodeInserter(Poco::Data::Session& session)
        : insert(session, "insert into node (number, x, y, z, raw) values (?, ?, ?, ?, ?)") {}
    void write(const FENode& node) {
        insert.execute(node.number, node.position.x, node.position.y, node.position.z, encoder.encode(node));
    }
    PreparedStatement insert;
    RecordBuffer encoder;
};

struct BeamInserter {
    explicit BeamInserter(Poco::Data::Session& session)
        : insert(session,
                 "insert into beam (number, node0, node1, line, local_z_x, local_z_y, local_z_z, raw) values (?, ?, ?, "
                 "?, ?, ?, ?, ?)") {}
    void write(const FEBeam& beam) {
        insert.execute(beam.number, beam.node0, beam.node1, beam.structural_line, beam.local_z.x, beam.local_z.y,
                       beam.local_z.z, encoder.encode(beam));
    }
    PreparedStatement insert;
    RecordBuffer encoder;
};

struct QuadInserter {
    explicit QuadInserter(Poco::Data::Session& session)
        : insert(session,
                 "insert into quad (number, node0, node1, node2, node3, area, raw) values (?, ?, ?, ?, ?, ?, ?)") {}
    void write(const FEQuad& quad) {
        insert.execute(quad.number, quad.node0, quad.node1, quad.node2, quad.node3, quad.structural_area,
                       encoder.encode(quad));
    }
    PreparedStatement insert;
    RecordBuffer encoder;
};

// A table's statement is compiled only when its list has rows: a request
// without beams never touched table beam before, and still does not.
template <typename Inserter, typename Element>
std::size_t insert_all(Poco::Data::Session& session, const std::vector<Element>& elements) {
    if (elements.empty()) return 0;
    Inserter inserter(session);
    for (const Element& element : elements) inserter.write(element);
    return elements.size();
}

}  // namespace

void add_finite_elements(const ProjectContext& project, AddFiniteElements request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    std::size_t count = insert_all<NodeInserter>(project.session, request.nodes);
    count += insert_all<BeamInserter>(project.session, request.beams);
    count += insert_all<QuadInserter>(project.session, request.quads);
    guard.commit();
    QOR_LOG(qor::log::info) << project.instance_id << ": imported " << count << " finite elements";
}

}  // namespace tessarin::model::fea
