/*
 * Views are stored as an encoded record plus uid and name columns, and each write runs in its own
 * transaction. Unlike materials, the record is encoded before a missing uid is generated. List and
 * delete use the shared helpers, and get and try-get only throw.
 */
#include "tessarin/model/fea/records/views.h"

#include "delete_by_ref.h"
#include "list_records.h"
#include "max_id.h"
#include "tessarin/model/fea/storage/not_implemented.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/random_uuid.h"
#include "tessarin/model/fea/storage/record_buffer.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

void create_view(const ProjectContext& project, View request, ViewRef& reply) {
    TransactionGuard guard(project.session);
    // Encoded before the uid is filled in: existing files hold views whose
    // record carries an empty uid, and readers take the uid from its column.
    RecordBuffer encoder;
    const auto raw = encoder.encode(request);
    if (request.uid.empty()) request.uid = random_uuid_text();
    // The uid column gets the generated uid, while raw keeps the empty one; list_records takes the
    // uid from the column.
    PreparedStatement(project, "insert into view (uid, raw, name) values (?, ?, ?)")
        .execute(request.uid, raw, request.name);
    reply.uid = request.uid;
    reply.id = max_id(project, "select max(id) from view");
    guard.commit();
}

void update_view(const ProjectContext& project, View request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    RecordBuffer encoder;
    // The whole request is encoded again, so raw now holds the uid as sent, while the uid column
    // keeps its value.
    PreparedStatement(project, "update view set raw=?, name=? where id=?")
        .execute(encoder.encode(request), request.name, request.id);
    guard.commit();
}

void delete_view(const ProjectContext& project, ViewRef request, tessarin::GenericReply&) {
    delete_by_ref(project, "view", request.id, request.uid);
}

void list_views(const ProjectContext& project, ListViews, tessarin::Batch<View>& reply) {
    list_records(project, "view", reply.items);
}

void get_view(const ProjectContext&, ViewRef, View&) {
    throw_not_implemented();
}

void try_get_view(const ProjectContext&, ViewRef, tessarin::OptionalValue<View>&) {
    throw_not_implemented();
}

}  // namespace tessarin::model::fea
