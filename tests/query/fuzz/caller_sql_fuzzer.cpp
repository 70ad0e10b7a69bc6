// Feeds arbitrary text to the guard for caller-written SQL, as a condition
// of a reading operation or a whole statement of the table query (the first
// byte picks which). Whatever the text, the guard refuses it, fails it or
// runs it, and afterwards:
// - the project's folder, which is also the working directory that relative
//   file names resolve in, holds the project file and nothing else;
// - the session is in no transaction, its foreign keys are on and it has no
//   temporary object;
// - the statement ended within its time limit, which the guard enforces (a
//   statement that does not is reported by libFuzzer's -timeout).
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Session.h>
#include <sqlite3.h>

#include "qor/app/module_settings.h"
#include "qor/log/global_log.h"
#include "tessarin/model/fea/query/caller_sql.h"
#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/schema_recreation.h"
#include "tessarin/model/fea/storage/sql_guard.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace fea = tessarin::model::fea;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

namespace {

struct Project {
    Project() : folder(make_folder()), session(open(folder / "project.db")) {
        fea::install_sql_guard(session);
        session << "PRAGMA foreign_keys = true", now;
        fea::recreate_schema(session);
        fea::create_node_views(session);
        session << "INSERT INTO node (number, x) VALUES (1, 0.5), (2, 1.5)", now;
        qor::app::set_module_settings({{"sql-time-limit", "0.2"}});
    }

    static std::filesystem::path make_folder() {
        qor::log::set_threshold(qor::log::error);
        const auto folder = std::filesystem::temp_directory_path() / ("caller_sql_fuzz_" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::filesystem::current_path(folder);
        return folder;
    }

    static Poco::Data::Session open(const std::filesystem::path& file) {
        Poco::Data::SQLite::Connector::registerConnector();
        return Poco::Data::Session(Poco::Data::SQLite::Connector::KEY, file.string(), 60);
    }

    template <typename T>
    T single(const std::string& sql) {
        T value{};
        session << sql, into(value), now;
        return value;
    }

    std::filesystem::path folder;
    Poco::Data::Session session;
};

void run(Project& project, const std::string& sql, fea::CallerSqlAccess access) {
    fea::CallerSql checked(project.session, sql, access);
    const auto step_all = [&] {
        checked.run([&] {
            while (checked.statement().next_row()) {
            }
        });
    };
    if (!checked.writes()) return step_all();
    fea::TransactionGuard transaction(project.session);
    step_all();
    transaction.commit();
}

void check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Project project;
    if (size == 0) return 0;
    const auto access = data[0] % 2 ? fea::CallerSqlAccess::read_write : fea::CallerSqlAccess::read_only;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string sql = access == fea::CallerSqlAccess::read_only ? "SELECT COUNT(*) FROM node WHERE " + text : text;
    try {
        run(project, sql, access);
    } catch (const std::exception&) {
    }

    for (const auto& entry : std::filesystem::directory_iterator(project.folder))
        check(entry.path().filename() == "project.db");
    check(sqlite3_get_autocommit(Poco::Data::SQLite::Utility::dbHandle(project.session)) != 0);
    check(project.single<int>("PRAGMA foreign_keys") == 1);
    check(project.single<int>("SELECT count(*) FROM sqlite_temp_master") == 0);
    return 0;
}
