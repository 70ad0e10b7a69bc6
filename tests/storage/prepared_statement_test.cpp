/*
 * Sets the PreparedStatement helper beside the Poco SQLite connector on the same table and the
 * same SQL. It checks that both raise the same exception type and text for constraint and compile
 * failures, and that the helper is reusable after a failed row. It also checks a TransactionGuard
 * rollback that drops a whole batch, how empty text and bytes are stored, re-running a query after
 * stepping every row, and changed_rows.
 */
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include <Poco/Data/LOB.h>
#include <Poco/Data/Statement.h>
#include <Poco/Data/SQLite/SQLiteException.h>
#include <Poco/Exception.h>

#include "session_fixture.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

using tessarin::model::fea::PreparedStatement;
using tessarin::model::fea::TransactionGuard;
using namespace Poco::Data::Keywords;

namespace {

// Row number 1 with parent 1 always exists. An insert with number 1 breaks the primary key, and
// one with any parent other than 1 breaks the foreign key.
class PreparedStatementTest : public SessionTest {
protected:
    PreparedStatementTest() {
        exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
        exec("CREATE TABLE t (number INTEGER PRIMARY KEY, name TEXT, value DOUBLE, raw BLOB, "
             "parent INTEGER NOT NULL, FOREIGN KEY (parent) REFERENCES parent(id))");
        exec("PRAGMA foreign_keys = true");
        exec("INSERT INTO parent VALUES (1)");
        exec("INSERT INTO t (number, parent) VALUES (1, 1)");
    }

    // Both paths run this one text, so any difference in a failure comes from binding and
    // executing, not from the SQL.
    static const char* insert_sql() {
        return "insert into t (number, name, value, raw, parent) values (?, ?, ?, ?, ?)";
    }
};

// typeid names are compiler-specific, so they are only compared with each other, never read.
struct Failure {
    std::string type;
    std::string text;
    bool operator==(const Failure&) const = default;
};

template <typename Run>
Failure failure_of(Run run) {
    try {
        run();
    } catch (const Poco::Exception& e) {
        // typeid of a reference to a polymorphic exception gives its dynamic type, so a subclass
        // difference shows.
        return {typeid(e).name(), e.displayText()};
    }
    // A run that does not throw still yields a value to compare, so a missing failure shows as a
    // mismatch.
    return {"no exception", ""};
}

// Lets gtest print both Failure values when EXPECT_EQ fails.
std::ostream& operator<<(std::ostream& out, const Failure& f) {
    return out << f.type << " / " << f.text;
}

// Callers and their tests rely on the connector's exceptions, so each failure
// must come out exactly as the connector raises it for the same row.
TEST_F(PreparedStatementTest, FailsLikeTheConnector) {
    struct Case {
        const char* what;
        int32_t number;
        int32_t parent;
    };
    const Case cases[] = {
        {"taken primary key", 1, 1},
        {"missing parent", 2, 7},
    };
    PreparedStatement insert(session, insert_sql());
    for (const Case& c : cases) {
        int32_t number = c.number, parent = c.parent;
        std::string name = "n";
        double value = 0;
        const uint8_t byte = 'x';
        Poco::Data::BLOB raw(&byte, 1);
        Failure connector = failure_of([&] {
            session << insert_sql(), use(number), use(name), use(value), use(raw), use(parent), now;
        });
        // A one-byte span stands where the connector gets a one-byte BLOB holding the same byte.
        Failure helper = failure_of([&] { insert.execute(number, name, value, std::span(&byte, 1), parent); });
        EXPECT_EQ(helper, connector) << c.what;
        // Besides matching, each case must come out as the connector's constraint exception, not a
        // more general one.
        EXPECT_EQ(typeid(Poco::Data::SQLite::ConstraintViolationException).name(), helper.type) << c.what;
    }
}

TEST_F(PreparedStatementTest, StatementThatDoesNotCompileFailsLikeTheConnector) {
    const std::string sql = "insert into missing (a) values (?)";
    int32_t a = 1;
    Failure connector = failure_of([&] { session << sql, use(a), now; });
    // The helper fails while compiling in its constructor; the connector fails only when `now`
    // executes it.
    Failure helper = failure_of([&] { PreparedStatement insert(session, sql); });
    EXPECT_EQ(helper, connector);
}

// A failed row must not leave its bindings or its step state behind: the
// next row runs on the same statement.
TEST_F(PreparedStatementTest, RunsAgainAfterAFailedRow) {
    PreparedStatement insert(session, insert_sql());
    const std::vector<uint8_t> raw = {1, 2};
    // Number 1 is taken, so this row fails on the primary key.
    EXPECT_THROW(insert.execute(int32_t(1), std::string("dup"), 1.0, std::span(raw), int32_t(1)),
                 Poco::Data::SQLite::ConstraintViolationException);
    // Same statement, new bindings: this succeeds only if the failed row's bindings and step state
    // were reset.
    insert.execute(int32_t(2), std::string("next"), 2.0, std::span(raw), int32_t(1));

    std::string name;
    double value = 0;
    Poco::Data::BLOB stored;
    session << "SELECT name, value, raw FROM t WHERE number = 2", into(name), into(value), into(stored), now;
    EXPECT_EQ(name, "next");
    EXPECT_EQ(value, 2.0);
    EXPECT_EQ(std::vector<uint8_t>(stored.begin(), stored.end()), raw);
}

TEST_F(PreparedStatementTest, FailureMidBatchLeavesNothingOfTheRequest) {
    // Rows 10, 11 and 12 go in, then 1 fails; guard.commit() is never reached.
    auto request = [this] {
        TransactionGuard guard(session);
        PreparedStatement insert(session, insert_sql());
        const uint8_t byte = 0;
        for (int32_t number : {10, 11, 12, 1, 13}) {
            insert.execute(number, std::string("r"), 0.0, std::span(&byte, 1), int32_t(1));
        }
        guard.commit();
    };
    EXPECT_THROW(request(), Poco::Data::SQLite::ConstraintViolationException);
    EXPECT_FALSE(in_transaction());
    // Only the fixture's row remains, so the three rows before the failure were rolled back.
    EXPECT_EQ(count_rows("t"), 1);
}

// Stored values must not depend on the path that wrote them: the connector
// stores an empty text as '' and an empty BLOB as NULL.
TEST_F(PreparedStatementTest, EmptyTextAndBytesAreStoredAsTheConnectorStoresThem) {
    PreparedStatement insert(session, insert_sql());
    // An empty optional binds NULL, as does the empty span.
    insert.execute(int32_t(2), std::string(), std::optional<double>(), std::span<const uint8_t>(), int32_t(1));
    std::string types;
    session << "SELECT typeof(name) || ',' || typeof(value) || ',' || typeof(raw) FROM t WHERE number = 2", into(types),
        now;
    // An empty string stays text, while the absent double and the empty span are both NULL.
    EXPECT_EQ(types, "text,null,null");
}

TEST_F(PreparedStatementTest, QueryStepsEveryRowAndRunsAgain) {
    exec("INSERT INTO t (number, raw, parent) VALUES (2, x'0102', 1), (3, x'03', 1)");
    PreparedStatement select(session, "select raw from t where number >= ? order by number");
    // The second run shows that bind_all restarts a statement that has already stepped past its
    // last row.
    for (int run = 0; run < 2; ++run) {
        select.bind_all(int32_t(2));
        std::vector<std::vector<uint8_t>> rows;
        while (select.next_row()) {
            auto bytes = select.column_bytes(0);
            rows.emplace_back(bytes.begin(), bytes.end());
        }
        EXPECT_EQ(rows, (std::vector<std::vector<uint8_t>>{{1, 2}, {3}})) << "run " << run;
    }
}

// Callers decide between an update and an insert by this count, so it must
// be the connector's: the rows the statement matched, 0 when none did.
TEST_F(PreparedStatementTest, ChangedRowsCountsWhatTheLastExecuteChanged) {
    exec("INSERT INTO t (number, parent) VALUES (2, 1), (3, 1)");
    PreparedStatement update(session, "update t set name = ? where number >= ?");
    const struct {
        int32_t from;
        int64_t changed;
    } cases[] = {{2, 2}, {4, 0}, {1, 3}};
    for (const auto& c : cases) {
        Poco::Data::Statement poco(session);
        std::string name = "a";
        int32_t from = c.from;
        poco << "update t set name = ? where number >= ?", use(name), use(from);
        // For an update, the connector's execute returns the number of affected rows.
        EXPECT_EQ(int64_t(poco.execute()), c.changed) << c.from;
        update.execute(std::string("b"), c.from);
        EXPECT_EQ(update.changed_rows(), c.changed) << c.from;
    }
}

}  // namespace
