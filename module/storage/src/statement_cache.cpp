#include "tessarin/model/fea/storage/statement_cache.h"

#include <sqlite3.h>

namespace tessarin::model::fea {

sqlite3_stmt* StatementCache::take(const std::string& sql) {
    const auto it = statements_.find(sql);
    if (it == statements_.end()) return nullptr;
    sqlite3_stmt* statement = it->second;
    statements_.erase(it);
    return statement;
}

void StatementCache::give_back(const std::string& sql, sqlite3_stmt* statement) {
    // A statement borrowed twice at once comes back twice; the second is
    // as good as the first, so one of them is finalised.
    if (statements_.size() >= kMaxStatements || !statements_.emplace(sql, statement).second) {
        sqlite3_finalize(statement);
    }
}

void StatementCache::clear() {
    for (const auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    statements_.clear();
}

}  // namespace tessarin::model::fea
