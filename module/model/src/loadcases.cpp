/*
 * Stores and lists load cases in table loadcase_info. add_loadcases inserts the whole list of a
 * request in one transaction, all under the request's src and design case. get_loadcases lists id,
 * title and number. get_loadcases_ext joins each load case to the db_log row its src names and
 * marks titles with the stem of the source file.
 */
#include "tessarin/model/fea/model/loadcases.h"

#include "source_file_stem.h"
#include "tessarin/model/fea/storage/column_values.h"
#include "tessarin/model/fea/storage/counted_rows.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

void add_loadcases(const ProjectContext& project, AddLoadcasesRequest request, tessarin::GenericReply&) {
    // A design case of 0 is stored as 1, so dc = 0 gives 1 and dc = 3 gives 3.
    const int32_t dc = request.dc == 0 ? 1 : request.dc;
    TransactionGuard guard(project.session);
    // An empty list leaves without a commit, so nothing is written.
    if (request.loadcases.empty()) return;
    PreparedStatement insert(project, "insert into loadcase_info (id, title, lcnum, src, dc) values (?, ?, ?, ?, ?)");
    for (const LoadcaseInfo& loadcase : request.loadcases)
        insert.execute(loadcase.id, loadcase.title, loadcase.number, request.src, dc);
    guard.commit();
}

void get_loadcases(const ProjectContext& project, GetLoadcaseInfoRequest, LoadcaseInfoReply& reply) {
    PreparedStatement select(project, "SELECT id, title, lcnum FROM loadcase_info");
    CountedRows rows(select, "loadcase info");
    rows.read_all([&] {
        while (rows.next()) {
            LoadcaseInfo loadcase;
            loadcase.id = int32_at(select, 0);
            loadcase.title = text_at(select, 1);
            loadcase.number = int32_at(select, 2);
            reply.loadcases.push_back(std::move(loadcase));
        }
    });
}

void get_loadcases_ext(const ProjectContext& project, GetLoadcaseExtInfoRequest request,
                       LoadcaseExtInfoReply& reply) {
    // An inner join, so a load case whose src matches no db_log id is left out of the reply.
    std::string sql =
        "SELECT loadcase_info.id, loadcase_info.lcnum, db_log.lc_min, title, db_log.source FROM loadcase_info JOIN "
        "db_log ON db_log.id = loadcase_info.src";
    // The id is part of the text, so only the text that lists all of them is
    // the same on every call and worth keeping compiled.
    const bool one_loadcase = request.id > 0;
    // An id of 0 or below lists every load case, and 7 adds "WHERE loadcase_info.id = 7".
    if (one_loadcase) sql += " WHERE loadcase_info.id = " + std::to_string(request.id);
    // The session form compiles this text for this call alone, while the project form is used for
    // the one fixed text.
    PreparedStatement select = one_loadcase ? PreparedStatement(project.session, sql) : PreparedStatement(project, sql);
    CountedRows rows(select, "loadcase extended info");
    rows.read_all([&] {
        while (rows.next()) {
            LoadcaseExtInfo loadcase;
            loadcase.id = int32_at(select, 0);
            loadcase.number = int32_at(select, 1);
            loadcase.title = text_at(select, 3);
            // For example, id 5 with lcnum 12, title "Wind" and source "C:\runs\bridge.dat" gives
            // "Wind (bridge)", while equal numbers keep the title as stored.
            if (loadcase.number != loadcase.id) loadcase.title += " (" + source_file_stem(text_at(select, 4)) + ")";
            reply.loadcases.push_back(std::move(loadcase));
        }
    });
}

}  // namespace tessarin::model::fea
