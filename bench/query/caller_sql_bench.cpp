// What the guard for caller-written SQL costs the project's other calls.
//
// 1. `count` between `get_designcase` calls, whose statement the project
//    keeps compiled. The guard is installed once and only switches what it
//    allows; the former way installed an authorizer for each count and removed
//    it after, and SQLite expires every compiled statement of a connection when
//    its authorizer changes, so each get_designcase compiled its statement
//    again. Both ways on the same project, alternating; reported per pair of
//    calls, with the recompilations of get_designcase's statement.
// 2. `get_designcase` alone on a connection with the guard's hooks and one
//    without them (the anchor): the price of the hooks on a small reading call.
//
//   caller_sql_bench [pairs]     (default 20000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

#include <Poco/Data/SQLite/Connector.h>
#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Session.h>
#include <sqlite3.h>

#include "qor/log/global_log.h"
#include "tessarin/model/fea/model/designcases.h"
#include "tessarin/model/fea/query/count.h"
#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/schema_recreation.h"
#include "tessarin/model/fea/storage/sql_guard.h"
#include "tessarin/model/fea/storage/statement_cache.h"

namespace fea = tessarin::model::fea;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTurns = 3;

// A project file as the service makes one, with or without the guard.
struct Project {
    Project(const std::filesystem::path& file, bool guarded)
        : session(Poco::Data::SQLite::Connector::KEY, file.string(), 60) {
        if (guarded) fea::install_sql_guard(session);
        fea::recreate_schema(session);
        fea::create_node_views(session);
        fea::AddDesignCaseInfoRequest request;
        request.name = "default";
        fea::AddDesignCaseInfoReply reply;
        fea::add_designcase(context(), request, reply);
    }
    ~Project() { statements.clear(); }

    fea::ProjectContext context() { return {id, filename, name, session, &statements}; }

    void get_designcase() {
        fea::GetDesignCaseInfoRequest request;
        request.id = 1;
        fea::DesignCaseInfoReply reply;
        fea::get_designcase(context(), request, reply);
    }

    void count() {
        fea::CountRequest request;
        request.table = "node";
        request.where_clause = "x > 0";
        fea::CountReply reply;
        fea::count(context(), request, reply);
    }

    // The statement get_designcase keeps compiled: how often SQLite compiled
    // it again since it was made.
    int recompilations() {
        int total = 0;
        sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(session);
        for (sqlite3_stmt* s = sqlite3_next_stmt(db, nullptr); s; s = sqlite3_next_stmt(db, s))
            total += sqlite3_stmt_status(s, SQLITE_STMTSTATUS_REPREPARE, 0);
        return total;
    }

    std::string id = "bench:0", filename, name = "bench";
    Poco::Data::Session session;
    fea::StatementCache statements;
};

int allow_everything(void*, int, const char*, const char*, const char*, const char*) { return SQLITE_OK; }

// The former guard's effect on the connection: an authorizer for the count only.
void count_with_its_own_authorizer(Project& project) {
    sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(project.session);
    sqlite3_set_authorizer(db, allow_everything, nullptr);
    project.count();
    sqlite3_set_authorizer(db, nullptr, nullptr);
}

double seconds_of(int repetitions, const std::function<void()>& work) {
    const auto start = Clock::now();
    for (int i = 0; i < repetitions; ++i) work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Best of kTurns alternating turns of each.
std::pair<double, double> best_of(int repetitions, const std::function<void()>& first,
                                  const std::function<void()>& second) {
    double best_first = 1e300, best_second = 1e300;
    for (int turn = 0; turn < kTurns; ++turn) {
        best_first = std::min(best_first, seconds_of(repetitions, first));
        best_second = std::min(best_second, seconds_of(repetitions, second));
    }
    return {best_first, best_second};
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 20000;
    qor::log::set_threshold(qor::log::error);
    Poco::Data::SQLite::Connector::registerConnector();
    const auto dir = std::filesystem::temp_directory_path() / ("caller_sql_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    {
        Project guarded(dir / "guarded.db", true);
        Project bare(dir / "bare.db", false);
        const int before_once = guarded.recompilations();
        const auto [once, each] = best_of(
            pairs, [&] { guarded.count(); guarded.get_designcase(); },
            [&] { count_with_its_own_authorizer(bare); bare.get_designcase(); });
        std::printf("count + get_designcase, per pair [us]: guard installed once %.2f, authorizer per count %.2f "
                    "(ratio %.2f)\n",
                    1e6 * once / pairs, 1e6 * each / pairs, each / once);
        std::printf("recompilations of the kept statements over %d pairs: guard installed once %d, "
                    "authorizer per count %d\n",
                    kTurns * pairs, guarded.recompilations() - before_once, bare.recompilations());

        Project hooked(dir / "hooked.db", true);
        Project anchor(dir / "anchor.db", false);
        const int calls = 5 * pairs;
        const auto [with_guard, without] =
            best_of(calls, [&] { hooked.get_designcase(); }, [&] { anchor.get_designcase(); });
        std::printf("get_designcase [us]: with the guard's hooks %.3f, without (anchor) %.3f, ratio %.3f\n",
                    1e6 * with_guard / calls, 1e6 * without / calls, with_guard / without);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
