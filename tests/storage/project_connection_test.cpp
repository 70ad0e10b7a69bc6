// The bound on open project connections: the least recently used idle ones
// are closed, a held one never, and a closed one comes back on its next use,
// set up as before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <Poco/Data/DataException.h>
#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/Session.h>

#include "qor/log/capture.h"
#include "temp_dir.h"
#include "tessarin/model/fea/storage/open_connection_limit.h"
#include "tessarin/model/fea/storage/open_project_connection.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/project_connection.h"

namespace tessarin::model::fea {
namespace {

namespace fs = std::filesystem;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

// File descriptors of this process open on `file`: what a closed connection
// must have given back.
int descriptors_on(const fs::path& file) {
    const fs::path wanted = fs::canonical(file);
    int count = 0;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        std::error_code gone;
        if (fs::read_symlink(fd.path(), gone) == wanted) ++count;
    }
    return count;
}

class ProjectConnectionTest : public ::testing::Test {
protected:
    // A connection on a new file holding one row with `name`.
    std::unique_ptr<ProjectConnection> connect(const std::string& name) {
        const std::string file = dir / (name + ".db");
        Poco::Data::SQLite::Connector::registerConnector();
        Poco::Data::Session(Poco::Data::SQLite::Connector::KEY, file)
            << "CREATE TABLE t (name TEXT); INSERT INTO t VALUES ('" + name + "')",
            now;
        return std::make_unique<ProjectConnection>(name, file, open_project_connection(file), limit);
    }

    static std::string stored_name(ProjectConnection& connection) {
        const auto use = connection.use();
        std::string name;
        use.session() << "SELECT name FROM t", into(name), now;
        return name;
    }

    std::vector<bool> open_ones(const std::vector<ProjectConnection*>& connections) {
        std::vector<bool> open;
        for (const auto* connection : connections) open.push_back(connection->is_open());
        return open;
    }

    test::TempDir dir;
    std::shared_ptr<OpenConnectionLimit> limit = std::make_shared<OpenConnectionLimit>(2);
};

TEST_F(ProjectConnectionTest, LeastRecentlyUsedIsClosedAndComesBackOnItsNextUse) {
    qor::log::capture log;
    auto a = connect("a");
    auto b = connect("b");
    stored_name(*a);  // b is now the least recently used
    auto c = connect("c");
    EXPECT_EQ(open_ones({a.get(), b.get(), c.get()}), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(descriptors_on(dir / "b.db"), 0);

    EXPECT_EQ(stored_name(*b), "b");
    EXPECT_EQ(open_ones({a.get(), b.get(), c.get()}), (std::vector<bool>{false, true, true}));
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "b: closed " + dir / "b.db" + ", the least recently used of more than 2 open projects",
                               "b: reopened " + dir / "b.db",
                               "a: closed " + dir / "a.db" + ", the least recently used of more than 2 open projects",
                           }));
}

TEST_F(ProjectConnectionTest, HeldConnectionIsNeverClosed) {
    auto a = connect("a");
    std::unique_ptr<ProjectConnection> b, c;
    {
        const auto held = a->use();
        held.session() << "INSERT INTO t VALUES ('during')", now;
        b = connect("b");
        c = connect("c");
        EXPECT_TRUE(a->is_open());
        int rows = 0;
        held.session() << "SELECT COUNT(*) FROM t", into(rows), now;
        EXPECT_EQ(rows, 2);
        EXPECT_FALSE(b->is_open()) << "the bound holds with the others";
    }
    auto d = connect("d");
    EXPECT_FALSE(a->is_open()) << "closed once it was let go";
}

// A connection that still had compiled statements would not let go of its
// file when told to close.
TEST_F(ProjectConnectionTest, ClosingFinalisesTheCompiledStatementsAndGivesBackTheFile) {
    auto a = connect("a");
    {
        const auto use = a->use();
        const std::string id = "a", file = dir / "a.db";
        PreparedStatement select(ProjectContext{id, file, id, use.session(), use.statements()}, "SELECT name FROM t");
        ASSERT_TRUE(select.next_row());
    }
    auto b = connect("b");
    auto c = connect("c");
    ASSERT_FALSE(a->is_open());
    EXPECT_EQ(descriptors_on(dir / "a.db"), 0);
}

TEST_F(ProjectConnectionTest, ReopenedConnectionIsSetUpAsTheFirstAndNeverCreatesTheFile) {
    auto a = connect("a");
    auto b = connect("b");
    auto c = connect("c");
    ASSERT_FALSE(a->is_open());
    {
        const auto use = a->use();
        int foreign_keys = 0;
        use.session() << "PRAGMA foreign_keys", into(foreign_keys), now;
        EXPECT_EQ(foreign_keys, 1);
    }

    c->use();
    b->use();  // reopened, it closes a, now the least recently used
    ASSERT_FALSE(a->is_open());
    fs::rename(dir / "a.db", dir / "moved.db");
    EXPECT_THROW(a->use(), Poco::Data::ConnectionFailedException);
    EXPECT_FALSE(fs::exists(dir / "a.db"));
    fs::rename(dir / "moved.db", dir / "a.db");
    EXPECT_EQ(stored_name(*a), "a") << "the next use tries again";
}

}  // namespace
}  // namespace tessarin::model::fea
