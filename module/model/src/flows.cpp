#include "tessarin/model/fea/model/flows.h"

#include <Poco/Data/Statement.h>
#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <qor/log/global_log.h>

#include "tessarin/model/fea/storage/random_uuid.h"
#include "tessarin/model/fea/storage/raw_record.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::range;
using Poco::Data::Keywords::use;

namespace {

void insert_flow(Poco::Data::Session& session, std::string& id, std::string& display_name, Poco::Data::BLOB& raw) {
    session << "insert into flow (id, display_name, raw) values (?, ?, ?)", use(id), use(display_name), use(raw),
        now;
}

}  // namespace

void put_flow(const ProjectContext& project, dataflow::PutFlow request, dataflow::PutFlowResult& reply) {
    dataflow::FlowMetaInfo& meta = request.flow.meta;
    TransactionGuard guard(project.session);
    // Made before a new id is set: a created flow keeps its id only in the
    // row key, and get_flow puts it back.
    Poco::Data::BLOB raw = to_raw(request.flow);
    std::string display_name = meta.display_name;
    if (meta.id.hasvalue()) {
        reply.id.set(meta.id.value());
        std::string id = boost::uuids::to_string(meta.id.value());
        QOR_LOG(qor::log::info) << project.instance_id << ": update flow";
        Poco::Data::Statement update(project.session);
        update << "update flow set raw=?, display_name=? where id = ?", use(raw), use(display_name), use(id);
        // A client that names the id of its flow itself, or whose flow was
        // lost with a cleared project, would otherwise be told it was stored.
        if (update.execute() == 0) insert_flow(project.session, id, display_name, raw);
    } else {
        const boost::uuids::uuid created = random_uuid();
        reply.id.set(created);
        meta.id.set(created);
        std::string id = boost::uuids::to_string(created);
        QOR_LOG(qor::log::info) << project.instance_id << ": insert flow";
        insert_flow(project.session, id, display_name, raw);
    }
    guard.commit();
    QOR_LOG(qor::log::info) << project.instance_id << ": created/updated flow";
}

void get_flow(const ProjectContext& project, dataflow::GetFlow request, dataflow::GetFlowResult& reply) {
    QOR_LOG(qor::log::info) << project.instance_id << ": get_flow()";
    std::string id = boost::uuids::to_string(request.id);
    Poco::Data::BLOB raw;
    Poco::Data::Statement select(project.session);
    select << "select raw from flow where id=?", use(id), into(raw), range(0, 1);
    if (select.done() || select.execute() == 0) return;
    reply.flow = from_raw<dataflow::Flow>(raw);
    if (!reply.flow.meta.id.hasvalue()) {
        QOR_LOG(qor::log::info) << project.instance_id << ": applying fix - setting flow.meta.id";
        reply.flow.meta.id.set(request.id);
    }
}

void list_flows(const ProjectContext& project, dataflow::ListFlows, dataflow::ListFlowsResult& reply) {
    std::string id;
    std::string display_name;
    Poco::Data::Statement select(project.session);
    select << "select id, display_name from flow", into(id), into(display_name), range(0, 1);
    boost::uuids::string_generator parse;
    while (!select.done()) {
        if (select.execute() == 0) break;
        dataflow::FlowMetaInfo info;
        info.id.set(parse(id));
        info.display_name = display_name;
        reply.flows.push_back(std::move(info));
    }
}

}  // namespace tessarin::model::fea
