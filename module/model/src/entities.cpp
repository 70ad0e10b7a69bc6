#include "tessarin/model/fea/model/entities.h"

#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Statement.h>
#include <qor/log/global_log.h>

#include "raw_record.h"
#include "tessarin/model/fea/database/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::range;
using Poco::Data::Keywords::use;

namespace {

// The one place an entity row is written; the guid must already be normal.
void insert_entity(Poco::Data::Session& session, const Entity& entity) {
    Poco::Data::BLOB raw = to_raw(entity);
    int32_t number = entity.no;
    std::string guid = entity.guid;
    int32_t type = entity.type;
    session << "insert into entity (number, guid, type, raw) values (?, ?, ?, ?)", use(number), use(guid), use(type),
        use(raw), now;
}

std::optional<int32_t> optional_type(const bond::maybe<int32_t>& type) {
    if (type.is_nothing()) return std::nullopt;
    return type.value();
}

}  // namespace

std::vector<std::shared_ptr<Entity>> select_entities(const ProjectContext& project, std::optional<int32_t> type) {
    std::vector<std::shared_ptr<Entity>> entities;
    Poco::Data::BLOB raw;
    int32_t wanted = type.value_or(0);
    Poco::Data::Statement select(project.session);
    if (type) {
        QOR_LOG(0) << project.id << "select entities which type=" << wanted;
        select << "select raw from entity where type = ?", use(wanted), into(raw), range(0, 1);
    } else {
        QOR_LOG(0) << project.id << "select all entities";
        select << "select raw from entity", into(raw), range(0, 1);
    }
    while (!select.done()) {
        if (select.execute() == 0) break;
        entities.push_back(std::make_shared<Entity>(from_raw<Entity>(raw)));
    }
    return entities;
}

void add_object(const ProjectContext& project, CREATE request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    int count = 0;
    for (Entity& entity : request.entities) {
        entity.guid = normalize_guid(entity.guid);
        insert_entity(project.session, entity);
        ++count;
    }
    guard.commit();
    QOR_LOG(0) << project.id << ": imported " << count << " objects";
}

void get_objects(const ProjectContext& project, GET_ALL_ENTITIES request, ALL_ENTITIES& reply) {
    std::vector<std::shared_ptr<Entity>> entities = select_entities(project, optional_type(request.type));
    QOR_LOG(0) << project.id << ": get_objects: # " << entities.size();
    reply.entities.resize(entities.size());
    for (std::size_t i = 0; i < entities.size(); ++i) {
        bond::blob bytes = bond::to_compact_binary(*entities[i]);
        QOR_LOG(0) << project.id << ": # " << i << " -> " << bytes.size() << " bytes";
        reply.entities[i] = bond::from_compact_binary<Entity>(bytes.span());
    }
}

void get_objects_id(const ProjectContext& project, GET_ALL_ENTITIES_ID request, ALL_ENTITIES_ID& reply) {
    Poco::Data::Statement select(project.session);
    int32_t type = 0;
    if (request.type.is_nothing()) {
        select << "SELECT id, number, guid, type  FROM entity", now;
    } else {
        type = request.type.value();
        select << "SELECT id, number, guid, type  FROM entity WHERE type = ?", use(type), now;
    }
    Poco::Data::RecordSet rows(select);
    QOR_LOG(0) << "entities id returned " << rows.rowCount() << " records";
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        Entity_ID id;
        id.id = rows.value(0, row).convert<int32_t>();
        id.no = rows.value(1, row).convert<int32_t>();
        id.guid = rows.value(2, row).convert<std::string>();
        id.type = rows.value(3, row).convert<int32_t>();
        reply.entities.push_back(std::move(id));
    }
}

}  // namespace tessarin::model::fea
