#include "tessarin/model/fea/model/flows.h"

#include <boost/uuid/string_generator.hpp>
#include <boost/uuid/uuid_io.hpp>
#include <qor/log/global_log.h>

#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/random_uuid.h"
#include "tessarin/model/fea/storage/raw_record.h"
#include "tessarin/model/fea/storage/record_buffer.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

namespace {

void insert_flow(const ProjectContext& project, const std::string& id, const std::string& display_name,
                 std::span<const uint8_t> raw) {
    PreparedStatement(project, "insert into flow (id, display_name, raw) values (?, ?, ?)")
        .execute(id, display_name, raw);
}

}  // namespace

void put_flow(const ProjectContext& project, dataflow::PutFlow request, dataflow::PutFlowResult& reply) {
    dataflow::FlowMetaInfo& meta = request.flow.meta;
    TransactionGuard guard(project.session);
    // Made before a new id is set: a created flow keeps its id only in the
    // row key, and get_flow puts it back.
    RecordBuffer encoder;
    const auto raw = encoder.encode(request.flow);
    const std::string& display_name = meta.display_name;
    if (meta.id.hasvalue()) {
        reply.id.set(meta.id.value());
        const std::string id = boost::uuids::to_string(meta.id.value());
        QOR_LOG(qor::log::info) << project.instance_id << ": update flow";
        PreparedStatement update(project, "update flow set raw=?, display_name=? where id = ?");
        update.execute(raw, display_name, id);
        // A client that names the id of its flow itself, or whose flow was
        // lost with a cleared project, would otherwise be told it was stored.
        if (update.changed_rows() == 0) insert_flow(project, id, display_name, raw);
    } else {
        const boost::uuids::uuid created = random_uuid();
        reply.id.set(created);
        meta.id.set(created);
        const std::string id = boost::uuids::to_string(created);
        QOR_LOG(qor::log::info) << project.instance_id << ": insert flow";
        insert_flow(project, id, display_name, raw);
    }
    guard.commit();
    QOR_LOG(qor::log::info) << project.instance_id << ": created/updated flow";
}

void get_flow(const ProjectContext& project, dataflow::GetFlow request, dataflow::GetFlowResult& reply) {
    QOR_LOG(qor::log::info) << project.instance_id << ": get_flow()";
    const std::string id = boost::uuids::to_string(request.id);
    PreparedStatement select(project, "select raw from flow where id=?");
    select.bind_all(id);
    if (!select.next_row()) return;
    reply.flow = from_raw<dataflow::Flow>(select.column_bytes(0));
    if (!reply.flow.meta.id.hasvalue()) {
        QOR_LOG(qor::log::info) << project.instance_id << ": applying fix - setting flow.meta.id";
        reply.flow.meta.id.set(request.id);
    }
}

void list_flows(const ProjectContext& project, dataflow::ListFlows, dataflow::ListFlowsResult& reply) {
    PreparedStatement select(project, "select id, display_name from flow");
    boost::uuids::string_generator parse;
    while (select.next_row()) {
        dataflow::FlowMetaInfo info;
        // A NULL reads as an empty text, as the connector extracts it.
        info.id.set(parse(std::string(select.column_text(0))));
        info.display_name = select.column_text(1);
        reply.flows.push_back(std::move(info));
    }
}

}  // namespace tessarin::model::fea
