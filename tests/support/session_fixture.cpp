/*
 * Sets up a fresh SQLite project file for each database test and removes it afterwards. The
 * constructor makes a randomly named folder under the system temp directory, opens a session on
 * project.db inside it and turns on foreign key enforcement. The helpers run SQL through that one
 * session, count rows, read names and stored SQL from sqlite_master, and read SQLite's autocommit
 * flag. After record_statements, a trace callback appends the text of each statement to `recorded`
 * until the destructor detaches it.
 */
#include "session_fixture.h"

#include <random>

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

namespace {

std::filesystem::path make_temp_dir() {
    std::random_device random;
    auto dir = std::filesystem::temp_directory_path() / ("session_test_" + std::to_string(random()));
    std::filesystem::create_directories(dir);
    return dir;
}

Poco::Data::Session open_session(const std::string& file) {
    Poco::Data::SQLite::Connector::registerConnector();
    return Poco::Data::Session(Poco::Data::SQLite::Connector::KEY, file, 60);
}

// SQLite trace callback: for SQLITE_TRACE_STMT the last argument is the statement's unexpanded SQL
// text, and context is the vector passed when the trace was installed.
int record(unsigned, void* context, void*, void* text) {
    static_cast<std::vector<std::string>*>(context)->emplace_back(static_cast<const char*>(text));
    return 0;
}

}  // namespace

SessionTest::SessionTest()
    : dir(make_temp_dir()), file((dir / "project.db").string()), session(open_session(file)) {
    exec("PRAGMA foreign_keys = true");
}

SessionTest::~SessionTest() {
    // The trace comes off before the session closes, so the callback never writes into `recorded`
    // once teardown has begun.
    sqlite3_trace_v2(Poco::Data::SQLite::Utility::dbHandle(session), 0, nullptr, nullptr);
    session.close();
    std::filesystem::remove_all(dir);
}

void SessionTest::exec(const std::string& sql) {
    session << sql, now;
}

Poco::Int64 SessionTest::count_rows(const std::string& table) {
    // Starts at -1, so a count that was never written cannot pass for an empty table.
    Poco::Int64 n = -1;
    session << "SELECT COUNT(*) FROM " + table, into(n), now;
    return n;
}

bool SessionTest::in_transaction() {
    // An autocommit flag of 0 means a BEGIN is still open on this connection.
    return sqlite3_get_autocommit(Poco::Data::SQLite::Utility::dbHandle(session)) == 0;
}

std::vector<std::string> SessionTest::names_of(const std::string& type) {
    std::vector<std::string> names;
    std::string t = type;
    session << "SELECT name FROM sqlite_master WHERE type = ? ORDER BY name", use(t), into(names), now;
    return names;
}

std::string SessionTest::stored_sql(const std::string& name) {
    std::string sql;
    std::string n = name;
    session << "SELECT sql FROM sqlite_master WHERE name = ?", use(n), into(sql), now;
    return sql;
}

void SessionTest::record_statements() {
    sqlite3_trace_v2(Poco::Data::SQLite::Utility::dbHandle(session), SQLITE_TRACE_STMT, record, &recorded);
}
