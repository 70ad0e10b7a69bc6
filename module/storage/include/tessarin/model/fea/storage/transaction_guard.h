#pragma once

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

// Makes a writing operation all-or-nothing: the transaction begins when the
// guard is made and is rolled back when the guard goes out of scope without
// commit() having been called, so any exception on the way undoes every
// statement since the begin.
class TransactionGuard {
public:
    explicit TransactionGuard(Poco::Data::Session& session);
    ~TransactionGuard();

    TransactionGuard(const TransactionGuard&) = delete;
    TransactionGuard& operator=(const TransactionGuard&) = delete;

    // A commit that fails is reported to the caller, and the transaction is
    // rolled back as if commit() had not been called.
    void commit();

private:
    Poco::Data::Session& session_;
    bool committed_ = false;
};

}  // namespace tessarin::model::fea
