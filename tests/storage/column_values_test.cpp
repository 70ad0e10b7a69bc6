#include <cstdint>
#include <string>

#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Statement.h>
#include <Poco/Exception.h>

#include "session_fixture.h"
#include "tessarin/model/fea/storage/column_values.h"

using namespace tessarin::model::fea;
using namespace Poco::Data::Keywords;

namespace {

// A value as a reader returns it, or the text of the error it raises.
template <typename Read>
std::string outcome(Read read) {
    try {
        return read();
    } catch (const Poco::Exception& e) {
        return std::string(e.className()) + ": " + e.message();
    }
}

class ColumnValuesTest : public SessionTest {
protected:
    ColumnValuesTest() { exec("CREATE TABLE v (i INTEGER, d DOUBLE, t TEXT)"); }

    // What the connector's record set and the stepping reader make of the
    // one stored value in `column`.
    template <typename T, typename Read>
    std::pair<std::string, std::string> both(const std::string& column, Read read) {
        const std::string sql = "SELECT " + column + " FROM v";
        Poco::Data::Statement select(session);
        select << sql, now;
        Poco::Data::RecordSet record_set(select);
        const std::string connector =
            outcome([&] { return text_of(record_set.value(0, 0).template convert<T>()); });

        PreparedStatement rows(session, sql);
        EXPECT_TRUE(rows.next_row());
        return {connector, outcome([&] { return text_of(read(rows, 0)); })};
    }

private:
    static std::string text_of(const std::string& text) { return "'" + text + "'"; }
    template <typename Number>
    static std::string text_of(Number number) { return std::to_string(number); }
};

// Operations moved off the record set must answer and fail as they did, for
// whatever another writer or a caller's own SQL left in a column.
TEST_F(ColumnValuesTest, ReadAsTheRecordSetReads) {
    struct Case {
        const char* stored;  // SQL literals for i, d and t
        const char* column;
        char reader;  // i(nt32), n(umber), t(ext)
    };
    const Case cases[] = {
        {"5, 1.5, 'a'", "i", 'i'},
        {"'12abc', '3.25x', 7", "i", 'i'},
        {"'12abc', '3.25x', 7", "d", 'n'},
        {"'12abc', '3.25x', 7", "t", 't'},
        {"3.7, 9, 2.5", "i", 'i'},
        {"3.7, 9, 2.5", "t", 't'},
        {"2147483648, 0, ''", "i", 'i'},
        {"-2147483649, 0, ''", "i", 'i'},
        {"NULL, NULL, NULL", "i", 'i'},
        {"NULL, NULL, NULL", "d", 'n'},
        {"NULL, NULL, NULL", "t", 't'},
    };
    for (const Case& c : cases) {
        exec("DELETE FROM v");
        exec(std::string("INSERT INTO v VALUES (") + c.stored + ")");
        std::pair<std::string, std::string> results;
        switch (c.reader) {
            case 'i': results = both<int32_t>(c.column, int32_at); break;
            case 'n': results = both<double>(c.column, number_at); break;
            default: results = both<std::string>(c.column, text_at); break;
        }
        EXPECT_EQ(results.second, results.first) << c.stored << " as " << c.column;
    }
}

// The connector cut a text at its first NUL byte; the reader keeps what was
// stored, as a writer bound it with its length.
TEST_F(ColumnValuesTest, TextKeepsEmbeddedNulBytes) {
    const std::string stored("a\0b", 3);
    PreparedStatement(session, "INSERT INTO v (t) VALUES (?)").execute(stored);
    PreparedStatement rows(session, "SELECT t FROM v");
    ASSERT_TRUE(rows.next_row());
    EXPECT_EQ(text_at(rows, 0), stored);
}

}  // namespace
