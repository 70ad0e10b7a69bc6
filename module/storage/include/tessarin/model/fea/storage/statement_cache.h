#pragma once

#include <string>
#include <unordered_map>

struct sqlite3_stmt;

namespace tessarin::model::fea {

// Compiled statements of one connection, kept between calls by their text.
//
// Compiling a short query costs more than running it: besides the parser, a
// statement compiled outside a transaction locks and checks the file to read
// the schema. Operations that run the same fixed statement on every call,
// such as reading one design case, therefore borrow it from here (see
// PreparedStatement). Only fixed texts belong here: the cache keeps what it is
// given for as long as it lives, up to a bound beyond which statements are
// finalised instead of kept.
//
// A project's operations run one at a time, so the cache takes no lock. It
// must be cleared or destroyed before its connection closes, because a
// connection with live statements cannot close.
class StatementCache {
public:
    StatementCache() = default;
    ~StatementCache() { clear(); }

    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;

    // The kept statement for `sql`, now owned by the caller, or nullptr.
    sqlite3_stmt* take(const std::string& sql);

    // Keeps a reset statement for the next take() of the same text.
    void give_back(const std::string& sql, sqlite3_stmt* statement);

    void clear();

private:
    static constexpr std::size_t kMaxStatements = 64;

    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace tessarin::model::fea
