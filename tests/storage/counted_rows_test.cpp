#include <cstdint>
#include <string>
#include <vector>

#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Exception.h>
#include <qor/log/capture.h>
#include <sqlite3.h>

#include "session_fixture.h"
#include "tessarin/model/fea/storage/column_values.h"
#include "tessarin/model/fea/storage/counted_rows.h"

using namespace tessarin::model::fea;

namespace {

class CountedRowsTest : public SessionTest {
protected:
    CountedRowsTest() {
        exec("CREATE TABLE t (n INTEGER, v INTEGER)");
        exec("INSERT INTO t VALUES (1, 10), (2, 20), (3, 30)");
    }
    qor::log::capture log;
};

// The count line comes once the rows are read, also when a value does not
// convert; but a step that SQLite itself fails (here interrupted after the
// first row, as a stopping server does) ends the reading at once, without
// running the query again from its first row or logging a count.
TEST_F(CountedRowsTest, LogsTheCountUnlessSteppingFails) {
    struct Case {
        const char* what;
        const char* change;
        bool interrupt_after_first_row;
        std::vector<int32_t> values_read;
        std::vector<std::string> log;
        bool fails;
    };
    const Case cases[] = {
        {"every row", "", false, {10, 20, 30}, {"things returned 3 records"}, false},
        {"a NULL value", "UPDATE t SET v = NULL WHERE n = 2", false, {10}, {"things returned 3 records"}, true},
        {"a failing step", "", true, {10}, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.change) exec(c.change);
        log.clear();
        PreparedStatement select(session, "SELECT v FROM t ORDER BY n");
        CountedRows rows(select, "things");
        std::vector<int32_t> values;
        bool failed = false;
        try {
            rows.read_all([&] {
                while (rows.next()) {
                    values.push_back(int32_at(select, 0));
                    if (c.interrupt_after_first_row) sqlite3_interrupt(Poco::Data::SQLite::Utility::dbHandle(session));
                }
            });
        } catch (const Poco::Exception&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(values, c.values_read);
        EXPECT_EQ(log.texts(), c.log);
        exec("UPDATE t SET v = n * 10");
    }
}

}  // namespace
