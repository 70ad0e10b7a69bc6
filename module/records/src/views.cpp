#include "tessarin/model/fea/records/views.h"

#include "delete_by_ref.h"
#include "list_records.h"
#include "tessarin/model/fea/storage/not_implemented.h"
#include "tessarin/model/fea/storage/random_uuid.h"
#include "tessarin/model/fea/storage/raw_record.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

void create_view(const ProjectContext& project, View request, ViewRef& reply) {
    TransactionGuard guard(project.session);
    // Serialised before the uid is filled in: existing files hold views whose
    // record carries an empty uid, and readers take the uid from its column.
    Poco::Data::BLOB raw = to_raw(request);
    if (request.uid.empty()) request.uid = random_uuid_text();
    project.session << "insert into view (uid, raw, name) values (?, ?, ?)", use(request.uid), use(raw),
        use(request.name), now;
    reply.uid = request.uid;
    int32_t id = 0;
    project.session << "select max(id) from view", into(id), now;
    reply.id = id;
    guard.commit();
}

void update_view(const ProjectContext& project, View request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    Poco::Data::BLOB raw = to_raw(request);
    project.session << "update view set raw=?, name=? where id=?", use(raw), use(request.name), use(request.id), now;
    guard.commit();
}

void delete_view(const ProjectContext& project, ViewRef request, tessarin::GenericReply&) {
    delete_by_ref(project.session, "view", request.id, request.uid);
}

void list_views(const ProjectContext& project, ListViews, tessarin::Batch<View>& reply) {
    list_t_impl(project.session, "view", reply.items);
}

void get_view(const ProjectContext&, ViewRef, View&) {
    throw_not_implemented();
}

void try_get_view(const ProjectContext&, ViewRef, tessarin::OptionalValue<View>&) {
    throw_not_implemented();
}

}  // namespace tessarin::model::fea
