#include "tessarin/model/fea/model/objects.h"

#include <qor/log/global_log.h>

#include "tessarin/model/fea/model/entities.h"
#include "tessarin/model/fea/storage/column_values.h"
#include "tessarin/model/fea/storage/counted_rows.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/record_buffer.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

namespace {

std::optional<int32_t> optional_type(const bond::maybe<int32_t>& type) {
    if (type.is_nothing()) return std::nullopt;
    return type.value();
}

}  // namespace

void add_object(const ProjectContext& project, CREATE request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    int count = 0;
    if (!request.entities.empty()) {
        PreparedStatement insert(project.session, "insert into entity (number, guid, type, raw) values (?, ?, ?, ?)");
        RecordBuffer encoder;
        for (Entity& entity : request.entities) {
            entity.guid = normalize_guid(entity.guid);
            insert.execute(entity.no, entity.guid, entity.type, encoder.encode(entity));
            ++count;
        }
    }
    guard.commit();
    QOR_LOG(qor::log::info) << project.instance_id << ": imported " << count << " objects";
}

// Each row is decoded straight into its element of the reply, so the call
// holds the reply and the current row and never a second list of entities.
// The size that each entity's line reports is that of the entity encoded
// again, as stored entities may come from a writer that encodes differently;
// those lines follow the count, which is known only after the last row.
void get_objects(const ProjectContext& project, GET_ALL_ENTITIES request, ALL_ENTITIES& reply) {
    std::vector<Entity>& entities = reply.entities;
    entities.clear();
    try {
        for_each_entity_record(project, optional_type(request.type), [&](std::span<const uint8_t> raw) {
            bond::read_compact_binary(raw, entities.emplace_back());
        });
    } catch (...) {
        entities.clear();
        throw;
    }
    QOR_LOG(qor::log::info) << project.instance_id << ": get_objects: # " << entities.size();
    RecordBuffer encoder;
    for (std::size_t i = 0; i < entities.size(); ++i) {
        QOR_LOG(qor::log::info) << project.instance_id << ": # " << i << " -> " << encoder.encode(entities[i]).size()
                                << " bytes";
    }
}

void get_objects_id(const ProjectContext& project, GET_ALL_ENTITIES_ID request, ALL_ENTITIES_ID& reply) {
    const bool of_one_type = !request.type.is_nothing();
    PreparedStatement select(project, of_one_type ? "SELECT id, number, guid, type  FROM entity WHERE type = ?"
                                                  : "SELECT id, number, guid, type  FROM entity");
    if (of_one_type) select.bind_all(request.type.value());
    CountedRows rows(select, "entities id");
    rows.read_all([&] {
        while (rows.next()) {
            Entity_ID id;
            id.id = int32_at(select, 0);
            id.no = int32_at(select, 1);
            id.guid = text_at(select, 2);
            id.type = int32_at(select, 3);
            reply.entities.push_back(std::move(id));
        }
    });
}

}  // namespace tessarin::model::fea
