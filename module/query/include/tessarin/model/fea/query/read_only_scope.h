#pragma once

#include <string>

#include <Poco/Data/Session.h>

struct sqlite3;

namespace tessarin::model::fea {

// Runs SQL that a caller helped to write (a table name, a condition) so that
// it can only read. The connector executes every statement of a text that
// holds several, so a condition such as "1; DROP TABLE node" would otherwise
// do what it says.
//
// The constructor compiles the text once to check it and refuses, with a
// std::runtime_error whose message begins "refused SQL: ", anything that is
// not exactly one read-only query (a statement that returns rows):
//   "refused SQL: no statement: <text>"
//   "refused SQL: more than one statement: <text>"
//   "refused SQL: not a read-only statement: <text>"
// Text that does not compile raises the connector's own error, as running it
// would have. The check installs an authorizer on the connection that denies
// every action but reading, and keeps it installed until the scope ends: run
// the statement of sql(), and only that, inside the scope, so that what runs
// is checked by SQLite itself while it is compiled, not just by the earlier
// look at the text.
//
// SQLite cannot report an installed authorizer, so the scope relies on the
// connection having none of its own and removes its own when it ends; for the
// same reason scopes on one session do not nest.
class ReadOnlyScope {
public:
    ReadOnlyScope(Poco::Data::Session& session, const std::string& sql);
    ~ReadOnlyScope();

    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

    // The checked statement, cut after its end, so that a trailing comment
    // cannot make the connector look for a further statement.
    const std::string& sql() const { return statement_; }

private:
    sqlite3* db_;
    bool denied_ = false;
    std::string statement_;
};

}  // namespace tessarin::model::fea
