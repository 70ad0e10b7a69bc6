/*
 * Deletes one row of a keyed table by id or by uid, in its own transaction.
 */
#include "delete_by_ref.h"

#include <stdexcept>

#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

void delete_by_ref(const ProjectContext& project, const std::string& table, const bond::maybe<int32_t>& id,
                   const bond::maybe<std::string>& uid) {
    TransactionGuard guard(project.session);
    if (!id.is_nothing()) {
        PreparedStatement(project, "delete from " + table + " where id = ?").execute(id.value());
    } else if (!uid.is_nothing()) {
        PreparedStatement(project, "delete from " + table + " where uid = ?").execute(uid.value());
    } else {
        // Thrown before the commit, so the guard ends without committing and nothing is deleted.
        throw std::runtime_error("id or uid required");
    }
    guard.commit();
}

}  // namespace tessarin::model::fea
