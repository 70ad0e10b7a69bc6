#include "tessarin/model/fea/storage/transaction_guard.h"

#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

#include "tessarin/model/fea/storage/prepared_statement.h"

namespace tessarin::model::fea {

namespace {

// SQLite itself knows whether a transaction is open; the connector's own flag
// misses one begun by a plain "BEGIN" statement.
bool in_transaction(Poco::Data::Session& session) {
    return sqlite3_get_autocommit(Poco::Data::SQLite::Utility::dbHandle(session)) == 0;
}

void run(Poco::Data::Session& session, const char* sql) {
    PreparedStatement(session, sql).execute();
}

}  // namespace

// Nested guards use one name: savepoints of the same name stack, and ROLLBACK
// TO and RELEASE act on the innermost, which is the guard's own.
TransactionGuard::TransactionGuard(Poco::Data::Session& session)
    : session_(session), nested_(in_transaction(session)) {
    if (nested_) {
        run(session_, "SAVEPOINT operation");
    } else {
        session_.begin();
    }
}

TransactionGuard::~TransactionGuard() {
    if (committed_) return;
    // The destructor runs while an exception may already be unwinding; a
    // second one would terminate the process. SQLite may also have ended the
    // transaction itself after certain errors, in which case rollback fails
    // harmlessly.
    try {
        roll_back();
    } catch (...) {
    }
}

// Done only once the commit went through: a commit that fails can leave the
// transaction open, and the destructor then rolls it back.
void TransactionGuard::commit() {
    if (nested_) {
        run(session_, "RELEASE operation");
    } else {
        session_.commit();
    }
    committed_ = true;
}

// ROLLBACK TO keeps the savepoint on the stack; the RELEASE after it takes it
// off, so the enclosing guard finds its own on top again.
void TransactionGuard::roll_back() {
    if (nested_) {
        run(session_, "ROLLBACK TO operation");
        run(session_, "RELEASE operation");
    } else {
        session_.rollback();
    }
}

}  // namespace tessarin::model::fea
