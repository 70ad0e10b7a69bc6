#include "tessarin/model/fea/model/loadcases.h"

#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Statement.h>
#include <qor/log/global_log.h>

#include "source_file_stem.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

void add_loadcases(const ProjectContext& project, AddLoadcasesRequest request, tessarin::GenericReply&) {
    int32_t dc = request.dc == 0 ? 1 : request.dc;
    int32_t src = request.src;
    TransactionGuard guard(project.session);
    if (request.loadcases.empty()) return;
    for (LoadcaseInfo& loadcase : request.loadcases) {
        project.session << "insert into loadcase_info (id, title, lcnum, src, dc) values (?, ?, ?, ?, ?)",
            use(loadcase.id), use(loadcase.title), use(loadcase.number), use(src), use(dc), now;
    }
    guard.commit();
}

void get_loadcases(const ProjectContext& project, GetLoadcaseInfoRequest, LoadcaseInfoReply& reply) {
    Poco::Data::Statement select(project.session);
    select << "SELECT id, title, lcnum FROM loadcase_info", now;
    Poco::Data::RecordSet rows(select);
    QOR_LOG(qor::log::info) << "loadcase info returned " << rows.rowCount() << " records";
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        LoadcaseInfo loadcase;
        loadcase.id = rows.value(0, row).convert<int32_t>();
        loadcase.title = rows.value(1, row).convert<std::string>();
        loadcase.number = rows.value(2, row).convert<int32_t>();
        reply.loadcases.push_back(std::move(loadcase));
    }
}

void get_loadcases_ext(const ProjectContext& project, GetLoadcaseExtInfoRequest request,
                       LoadcaseExtInfoReply& reply) {
    std::string sql =
        "SELECT loadcase_info.id, loadcase_info.lcnum, db_log.lc_min, title, db_log.source FROM loadcase_info JOIN "
        "db_log ON db_log.id = loadcase_info.src";
    if (request.id > 0) sql += " WHERE loadcase_info.id = " + std::to_string(request.id);
    Poco::Data::Statement select(project.session);
    select << sql, now;
    Poco::Data::RecordSet rows(select);
    QOR_LOG(qor::log::info) << "loadcase extended info returned " << rows.rowCount() << " records";
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        LoadcaseExtInfo loadcase;
        loadcase.id = rows.value(0, row).convert<int32_t>();
        loadcase.number = rows.value(1, row).convert<int32_t>();
        loadcase.title = rows.value(3, row).convert<std::string>();
        if (loadcase.number != loadcase.id) {
            const std::string source = rows.value(4, row).convert<std::string>();
            loadcase.title += " (" + source_file_stem(source) + ")";
        }
        reply.loadcases.push_back(std::move(loadcase));
    }
}

}  // namespace tessarin::model::fea
