#include "tessarin/model/fea/database/transaction_guard.h"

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

void TransactionGuard::commit() {
    committed_ = true;
    session_.commit();
}

}  // namespace tessarin::model::fea
