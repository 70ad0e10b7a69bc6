#include "tessarin/model/fea/service/clear_tables.h"

#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;

void clear_tables(Poco::Data::Session& session, const ClearProjectRequest& request) {
    // The guard matters on failure: a delete refused by a foreign key must not
    // leave the session inside a transaction that every later operation of
    // the project would then run in.
    TransactionGuard guard(session);
    // Results first: they may name entities, and a request that clears
    // both must not trip over the rows it was asked to delete.
    if (request.clear_results) {
        session << "delete from node_result;", now;
        session << "delete from beam_reinf_result;", now;
        session << "delete from beam_result;", now;
    }
    if (request.clear_structure) {
        session << "delete from entity;", now;
    }
    if (request.clear_finite_elements) {
        session << "delete from node;", now;
        session << "delete from beam;", now;
        session << "delete from quad;", now;
    }
    if (request.clear_access_infos) {
        session << "delete from access_title;", now;
        session << "delete from access_info;", now;
    }
    create_node_views(session);
    guard.commit();
}

}  // namespace tessarin::model::fea
