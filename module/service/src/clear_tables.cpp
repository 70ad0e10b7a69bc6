#include "tessarin/model/fea/service/clear_tables.h"

#include <initializer_list>

#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

namespace {

void run_all(Poco::Data::Session& session, std::initializer_list<const char*> statements) {
    for (const char* sql : statements) PreparedStatement(session, sql).execute();
}

}  // namespace

void clear_tables(Poco::Data::Session& session, const ClearProjectRequest& request) {
    // The guard matters on failure: a delete refused by a foreign key must not
    // leave the session inside a transaction that every later operation of
    // the project would then run in.
    TransactionGuard guard(session);
    // Results first: they may name entities, and a request that clears
    // both must not trip over the rows it was asked to delete.
    if (request.clear_results)
        run_all(session, {"delete from node_result;", "delete from beam_reinf_result;", "delete from beam_result;"});
    if (request.clear_structure) run_all(session, {"delete from entity;"});
    if (request.clear_finite_elements) run_all(session, {"delete from node;", "delete from beam;", "delete from quad;"});
    if (request.clear_access_infos) run_all(session, {"delete from access_title;", "delete from access_info;"});
    create_node_views(session);
    guard.commit();
}

}  // namespace tessarin::model::fea
