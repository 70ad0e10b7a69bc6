#include "tessarin/model/fea/storage/sql_guard.h"

#include <stdexcept>

#include <Poco/Data/SQLite/Utility.h>
#include <sqlite3.h>

#include "bounded_printf.h"
#include "qor/app/module_interruption.h"

namespace tessarin::model::fea {

namespace {

// How many virtual machine steps pass between two calls of the progress
// handler: a few microseconds of work, so an interruption is seen at once,
// while the handler's own cost (a flag and a clock) stays far below a percent.
constexpr int kStepsBetweenChecks = 1000;

thread_local SqlGuard* active_guard = nullptr;

int authorize(void*, int action, const char* first, const char* second, const char* database, const char*) {
    return active_guard ? active_guard->authorize(action, first, second, database) : SQLITE_OK;
}

int interrupt_when_asked(void*) {
    if (qor::app::module_interruption_requested()) return 1;
    return active_guard && active_guard->should_interrupt() ? 1 : 0;
}

void configure(sqlite3* db, int option, int value) {
    if (sqlite3_db_config(db, option, value, nullptr) != SQLITE_OK)
        throw std::runtime_error("SQLite refused a connection setting of the SQL guard");
}

}  // namespace

ActiveSqlGuard::ActiveSqlGuard(SqlGuard& guard) { active_guard = &guard; }

ActiveSqlGuard::~ActiveSqlGuard() { active_guard = nullptr; }

void install_sql_guard(Poco::Data::Session& session) {
    sqlite3* db = Poco::Data::SQLite::Utility::dbHandle(session);
    configure(db, SQLITE_DBCONFIG_DEFENSIVE, 1);
    configure(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0);
    configure(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0);
    configure(db, SQLITE_DBCONFIG_ENABLE_FTS3_TOKENIZER, 0);
    sqlite3_set_authorizer(db, authorize, nullptr);
    sqlite3_progress_handler(db, kStepsBetweenChecks, interrupt_when_asked, nullptr);
    install_bounded_printf(db);
}

}  // namespace tessarin::model::fea
