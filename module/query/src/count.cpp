#include "tessarin/model/fea/query/count.h"

#include <exception>
#include <string>

#include "tessarin/model/fea/query/read_only_scope.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

void count(const ProjectContext& project, CountRequest request, CountReply& reply) {
    reply.count = 0;
    if (request.table.empty()) {
        reply.error = "Missing name of table!";
        return;
    }
    std::string sql = "SELECT COUNT(*) FROM " + request.table;
    if (!request.where_clause.empty()) sql += " WHERE " + request.where_clause;
    // The reason is deliberately not passed on: callers only learn that the
    // count failed, as they always have.
    try {
        ReadOnlyScope scope(project.session, sql);
        project.session << scope.sql(), into(reply.count), now;
    } catch (const std::exception&) {
        reply.count = 0;
        reply.error = "Query failed";
    }
}

}  // namespace tessarin::model::fea
