#include "tessarin/model/fea/query/count.h"

#include <exception>
#include <string>

#include "tessarin/model/fea/query/caller_sql.h"

namespace tessarin::model::fea {

void count(const ProjectContext& project, CountRequest request, CountReply& reply) {
    reply.count = 0;
    if (request.table.empty()) {
        reply.error = "Missing name of table!";
        return;
    }
    const std::string& condition = request.where_clause;
    std::string sql = "SELECT COUNT(*) FROM " + request.table;
    if (!condition.empty()) sql += " WHERE " + condition;
    try {
        CallerSql checked(project.session, sql, CallerSqlAccess::read_only);
        PreparedStatement& rows = checked.statement();
        checked.run([&] {
            if (rows.next_row()) reply.count = static_cast<uint32_t>(rows.column_int64(0));
        });
    } catch (const CallerSqlError& e) {
        // A refusal or an interruption is no fault of the SQL itself: the
        // caller learns which it was.
        reply.count = 0;
        reply.error = std::string("Query failed: ") + e.what();
    } catch (const std::exception&) {
        // The reason of an ordinary SQL error is deliberately not passed on:
        // callers only learn that the count failed, as they always have.
        reply.count = 0;
        reply.error = "Query failed";
    }
}

}  // namespace tessarin::model::fea
