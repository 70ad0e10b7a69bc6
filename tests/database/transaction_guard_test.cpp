/*
 * Tests TransactionGuard on a session with one table. The guard begins a transaction when it is
 * built. commit keeps the writes. Leaving the scope without commit, by returning or by an
 * exception, rolls back every statement since the begin. The last test checks that the destructor
 * copes with a transaction already ended by other code.
 */
#include <stdexcept>

#include "session_fixture.h"
#include "tessarin/model/fea/database/transaction_guard.h"

using tessarin::model::fea::TransactionGuard;

namespace {

class TransactionGuardTest : public SessionTest {
protected:
    TransactionGuardTest() { exec("CREATE TABLE t (a INTEGER)"); }
};

TEST_F(TransactionGuardTest, CommitKeepsTheRows) {
    {
        TransactionGuard guard(session);
        EXPECT_TRUE(in_transaction());
        exec("INSERT INTO t VALUES (1)");
        guard.commit();
    }
    EXPECT_FALSE(in_transaction());
    EXPECT_EQ(count_rows("t"), 1);
}

TEST_F(TransactionGuardTest, LeavingWithoutCommitRollsBack) {
    {
        TransactionGuard guard(session);
        exec("INSERT INTO t VALUES (1)");
    }
    EXPECT_FALSE(in_transaction());
    EXPECT_EQ(count_rows("t"), 0);
}

TEST_F(TransactionGuardTest, ExceptionRollsBackEveryStatementSinceTheBegin) {
    auto write_then_fail = [this] {
        TransactionGuard guard(session);
        exec("INSERT INTO t VALUES (1)");
        exec("INSERT INTO t VALUES (2)");
        // The insert into a missing table throws, so commit is never reached and the guard rolls
        // back while the exception unwinds.
        exec("INSERT INTO missing VALUES (3)");
        guard.commit();
    };
    EXPECT_ANY_THROW(write_then_fail());
    EXPECT_FALSE(in_transaction());
    EXPECT_EQ(count_rows("t"), 0);
}

TEST_F(TransactionGuardTest, DestructorSurvivesATransactionEndedElsewhere) {
    auto end_early_then_fail = [this] {
        TransactionGuard guard(session);
        // Ends the transaction behind the guard's back. If the destructor threw during the
        // unwinding, the program would call std::terminate instead of letting EXPECT_THROW see the
        // runtime_error.
        exec("ROLLBACK");
        throw std::runtime_error("after the transaction ended");
    };
    EXPECT_THROW(end_early_then_fail(), std::runtime_error);
    EXPECT_FALSE(in_transaction());
}

}  // namespace
