// Every project connection is opened by one function: it never creates a file,
// fails at once when there is none, and enforces foreign keys.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <Poco/Data/DataException.h>
#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Session.h>

#include "tessarin/model/fea/storage/open_project_connection.h"
#include "temp_dir.h"

namespace tessarin::model::fea {
namespace {

namespace fs = std::filesystem;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

void make_database(const std::string& file, const std::string& table) {
    Poco::Data::SQLite::Connector::registerConnector();
    Poco::Data::Session session(Poco::Data::SQLite::Connector::KEY, file);
    session << "CREATE TABLE " + table + " (x INTEGER)", now;
}

std::string first_table(Poco::Data::Session& session) {
    std::string name;
    session << "SELECT name FROM sqlite_master WHERE type = 'table'", into(name), now;
    return name;
}

TEST(OpenProjectConnection, EnforcesForeignKeys) {
    test::TempDir dir;
    make_database(dir / "a.db", "t");
    const auto session = open_project_connection(dir / "a.db");
    int foreign_keys = 0;
    *session << "PRAGMA foreign_keys", into(foreign_keys), now;
    EXPECT_EQ(foreign_keys, 1);
}

// The names reach SQLite inside a URI, where these characters mean something.
TEST(OpenProjectConnection, OpensExactlyTheNamedFile) {
    test::TempDir dir;
    for (const std::string name : {"a b.db", "a%20b.db", "q?mode=ro.db", "h#x.db", "ü.db"}) {
        SCOPED_TRACE(name);
        make_database(dir / name, "in_" + std::to_string(name.size()));
        const auto session = open_project_connection(dir / name);
        EXPECT_EQ(first_table(*session), "in_" + std::to_string(name.size()));
        *session << "CREATE TABLE written (x INTEGER)", now;  // read-write
    }
}

// A missing file used to be created empty, also at the far end of a link.
TEST(OpenProjectConnection, MissingFileFailsAtOnceAndIsNotCreated) {
    test::TempDir dir;
    fs::create_symlink(dir.path / "target.db", dir.path / "link.db");
    for (const std::string name : {"missing.db", "link.db"}) {
        SCOPED_TRACE(name);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_THROW(open_project_connection(dir / name), Poco::Data::ConnectionFailedException);
        // The SQL library would retry for its whole login timeout of 60 s.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    }
    EXPECT_FALSE(fs::exists(dir.path / "missing.db"));
    EXPECT_FALSE(fs::exists(dir.path / "target.db"));
}

}  // namespace
}  // namespace tessarin::model::fea
