#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

TransactionGuard::TransactionGuard(Poco::Data::Session& session) : session_(session) {
    session_.begin();
}

TransactionGuard::~TransactionGuard() {
    if (committed_) return;
    // The destructor runs while an exception may already be unwinding; a
    // second one would terminate the process. SQLite may also have ended the
    // transaction itself after certain errors, in which case rollback fails
    // harmlessly.
    try {
        session_.rollback();
    } catch (...) {
    }
}

// Done only once the commit went through: a commit that fails can leave the
// transaction open, and the destructor then rolls it back.
void TransactionGuard::commit() {
    session_.commit();
    committed_ = true;
}

}  // namespace tessarin::model::fea
