#pragma once

#include <Poco/Data/Session.h>

namespace tessarin::model::fea {

// Makes a writing operation all-or-nothing: the transaction begins when the
// guard is made and is rolled back when the guard goes out of scope without
// commit() having been called, so any exception on the way undoes every
// statement since the begin.
//
// Guards nest. Made while the session already has a transaction open, a guard
// sets a savepoint instead of beginning; its commit() releases the savepoint
// into the enclosing transaction, and leaving without commit() undoes only
// what was done since the savepoint. So an operation that runs other
// operations (a schema reset that stores the default design case) is one unit
// when it holds a guard of its own, and each step is still a unit when it runs
// alone.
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
    void roll_back();

    Poco::Data::Session& session_;
    const bool nested_;
    bool committed_ = false;
};

}  // namespace tessarin::model::fea
