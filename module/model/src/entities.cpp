/*
 * Reads the raw records of table entity, either all of them or those of one type. Each record's
 * bytes go to a callback, and select_entities uses that callback to decode them into shared Entity
 * objects.
 */
#include "tessarin/model/fea/model/entities.h"

#include <qor/log/global_log.h>

#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

void for_each_entity_record(const ProjectContext& project, std::optional<int32_t> type,
                            const std::function<void(std::span<const uint8_t>)>& row) {
    // An empty optional selects every row, while a set type, including 0, filters by it.
    if (type) {
        QOR_LOG(qor::log::info) << project.instance_id << "select entities which type=" << *type;
        PreparedStatement select(project, "select raw from entity where type = ?");
        select.bind_all(*type);
        while (select.next_row()) row(select.column_bytes(0));
    } else {
        QOR_LOG(qor::log::info) << project.instance_id << "select all entities";
        PreparedStatement select(project, "select raw from entity");
        while (select.next_row()) row(select.column_bytes(0));
    }
}

std::vector<std::shared_ptr<Entity>> select_entities(const ProjectContext& project, std::optional<int32_t> type) {
    std::vector<std::shared_ptr<Entity>> entities;
    for_each_entity_record(project, type, [&](std::span<const uint8_t> raw) {
        // Decoded in place: the shared object is the only Entity made per row.
        auto entity = std::make_shared<Entity>();
        // If decoding throws, the exception leaves the call and the entities collected so far are
        // dropped with the vector.
        bond::read_compact_binary(raw, *entity);
        entities.push_back(std::move(entity));
    });
    return entities;
}

}  // namespace tessarin::model::fea
