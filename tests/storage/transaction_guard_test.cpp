#include <stdexcept>
#include <string>

#include "session_fixture.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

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
        exec("ROLLBACK");
        throw std::runtime_error("after the transaction ended");
    };
    EXPECT_THROW(end_early_then_fail(), std::runtime_error);
    EXPECT_FALSE(in_transaction());
}

// A guard made inside an open transaction is a savepoint: its own rows go
// or stay with its commit, and all of them with the enclosing guard's.
TEST_F(TransactionGuardTest, NestedGuardIsAUnitWithinTheEnclosingOne) {
    const struct {
        bool inner_commits;
        bool outer_commits;
        Poco::Int64 rows;
    } cases[] = {
        {true, true, 2},
        {false, true, 1},
        {true, false, 0},
        {false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.inner_commits) + " " + std::to_string(c.outer_commits));
        exec("DELETE FROM t");
        {
            TransactionGuard outer(session);
            exec("INSERT INTO t VALUES (1)");
            {
                TransactionGuard inner(session);
                exec("INSERT INTO t VALUES (2)");
                if (c.inner_commits) inner.commit();
            }
            EXPECT_TRUE(in_transaction());
            if (c.outer_commits) outer.commit();
        }
        EXPECT_FALSE(in_transaction());
        EXPECT_EQ(count_rows("t"), c.rows);
    }
}

// A failure inside the nested unit undoes it and leaves the enclosing one
// open for its next steps, which may still commit.
TEST_F(TransactionGuardTest, FailureInANestedGuardKeepsTheEnclosingTransaction) {
    TransactionGuard outer(session);
    exec("INSERT INTO t VALUES (1)");
    auto write_then_fail = [this] {
        TransactionGuard inner(session);
        exec("INSERT INTO t VALUES (2)");
        exec("INSERT INTO missing VALUES (3)");
        inner.commit();
    };
    EXPECT_ANY_THROW(write_then_fail());
    EXPECT_TRUE(in_transaction());
    {
        TransactionGuard again(session);
        exec("INSERT INTO t VALUES (4)");
        again.commit();
    }
    outer.commit();
    EXPECT_FALSE(in_transaction());
    EXPECT_EQ(count_rows("t"), 2);
}

// A commit can fail and leave the transaction open (here: a foreign key that
// is checked only at commit). The guard must not leave it open: the next
// operation could not begin its own, and the rows of the failed one would
// linger until the session closed.
TEST_F(TransactionGuardTest, FailedCommitRollsBack) {
    exec("PRAGMA foreign_keys = true");
    exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    exec("CREATE TABLE child (parent INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED)");
    auto write_orphan = [this] {
        TransactionGuard guard(session);
        exec("INSERT INTO t VALUES (1)");
        exec("INSERT INTO child VALUES (7)");
        guard.commit();
    };
    EXPECT_ANY_THROW(write_orphan());
    EXPECT_FALSE(in_transaction());
    EXPECT_EQ(count_rows("t"), 0);
    EXPECT_EQ(count_rows("child"), 0);

    TransactionGuard next(session);
    exec("INSERT INTO t VALUES (2)");
    next.commit();
    EXPECT_EQ(count_rows("t"), 1);
}

}  // namespace
