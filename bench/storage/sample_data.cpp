/*
 * Builds the requests the benchmarks write. mesh() lays out a flat grid of nodes 1000 to a row,
 * quads spanning two neighbouring rows and a chain of beams. entities() makes point entities with
 * zero-padded guids, types cycling 1 to 3, and positions derived from their index.
 */
#include "sample_data.h"

#include <cstdio>
#include <string>

namespace storage_bench {

using namespace tessarin::model::fea;

AddFiniteElements mesh(int nodes, int quads, int beams) {
    AddFiniteElements request;
    const int row = 1000;
    request.nodes.reserve(nodes);
    for (int i = 0; i < nodes; ++i) {
        FENode& node = request.nodes.emplace_back();
        node.number = i + 1;
        // Node i sits at column i % 1000 and row i / 1000 with 0.5 spacing; i = 1000 gives x 0 and
        // y 0.5.
        node.position.x = 0.5 * (i % row);
        node.position.y = 0.5 * (i / row);
        node.position.z = 0.001 * (i % 7);
    }
    request.quads.reserve(quads);
    for (int i = 0; i < quads; ++i) {
        FEQuad& quad = request.quads.emplace_back();
        quad.number = i + 1;
        // Quad i joins two nodes in one row and two in the next. Quad 0 uses nodes 1, 2, 1002 and
        // 1001.
        quad.node0 = i + 1;
        quad.node1 = i + 2;
        quad.node2 = i + row + 2;
        quad.node3 = i + row + 1;
        quad.structural_area = 1 + i / 10000;
    }
    request.beams.reserve(beams);
    for (int i = 0; i < beams; ++i) {
        FEBeam& beam = request.beams.emplace_back();
        beam.number = i + 1;
        beam.node0 = i + 1;
        beam.node1 = i + 2;
        // Every 1000 consecutive beams share one structural line, just as every 10000 quads share
        // one structural area.
        beam.structural_line = 1 + i / 1000;
        beam.local_z.z = 1.0;
    }
    return request;
}

CREATE entities(int count) {
    CREATE request;
    request.entities.reserve(count);
    for (int i = 0; i < count; ++i) {
        Entity& entity = request.entities.emplace_back();
        char guid[64];
        // %012d zero-pads the index to twelve digits: i = 42 ends in "000000000042".
        std::snprintf(guid, sizeof guid, "guid:128:6f1c2a3e-0000-4000-8000-%012d", i);
        entity.guid = guid;
        entity.type = 1 + i % 3;
        entity.no = i + 1;
        StructuralPoint& point = entity.spt.set();
        point.position.x = 1.5 * i;
        point.position.y = 2.5;
        point.position.z = -0.25 * (i % 11);
    }
    return request;
}

}  // namespace storage_bench
