#include "tessarin/model/fea/query/get_cross_section.h"

#include <algorithm>
#include <span>
#include <vector>

#include "tessarin/model/fea/query/caller_sql.h"
#include "tessarin/model/fea/results/force_rows.h"
#include "tessarin/model/fea/storage/raw_record.h"

namespace tessarin::model::fea {

namespace {

// A row that upsert_cross_section_geometry made on its own has only a number
// and a geometry; its other columns read as the field defaults (SQLite reads
// a NULL as an empty text and as 0.0) so that one such row does not make
// every query of the table fail.
CrossSection section_of(const PreparedStatement& rows) {
    CrossSection section;
    section.number = rows.column_is_null(0) ? 0 : int32_at(rows, 0);
    section.guid = rows.column_text(1);
    section.name = rows.column_text(2);
    section.type = rows.column_text(3);
    section.area = rows.column_double(4);
    section.zs = rows.column_double(5);
    section.ys = rows.column_double(6);
    section.iy = rows.column_double(7);
    section.iz = rows.column_double(8);
    section.iyz = rows.column_double(9);
    section.it = rows.column_double(10);
    return section;
}

std::vector<CrossSection> select_sections(Poco::Data::Session& session, const std::string& condition) {
    CallerSql checked(session, "SELECT number, guid, name, type, area, zs, ys, iy, iz, iyz, it FROM cross_section" + condition,
                      CallerSqlAccess::read_only);
    PreparedStatement& rows = checked.statement();
    std::vector<CrossSection> sections;
    checked.run([&] {
        while (rows.next_row()) sections.push_back(section_of(rows));
    });
    return sections;
}

// A geometry record in `raw` yields empty properties: its field 0 is not the
// properties map and is skipped. A NULL record has no properties at all.
DDataCluster extprops_of(std::span<const uint8_t> raw) {
    if (raw.empty()) return {};
    return bond::from_compact_binary<DDataCluster>(raw);
}

// The records of the same rows as select_sections, in the same order: both
// run with one condition on one session, one after the other.
std::vector<DDataCluster> select_extprops(Poco::Data::Session& session, const std::string& condition) {
    CallerSql checked(session, "SELECT id, raw FROM cross_section" + condition, CallerSqlAccess::read_only);
    PreparedStatement& rows = checked.statement();
    std::vector<DDataCluster> extprops;
    checked.run([&] {
        while (rows.next_row()) extprops.push_back(extprops_of(rows.column_bytes(1)));
    });
    return extprops;
}

}  // namespace

void get_cross_section(const ProjectContext& project, GetCrossSectionRequest request, CrossSectionReply& reply) {
    const std::string condition = request.where_clause.empty() ? "" : " WHERE " + request.where_clause;
    std::vector<CrossSection> sections = select_sections(project.session, condition);
    if (request.with_extprops) {
        std::vector<DDataCluster> extprops = select_extprops(project.session, condition);
        const std::size_t paired = std::min(extprops.size(), sections.size());
        for (std::size_t i = 0; i < paired; ++i) sections[i].extprops = std::move(extprops[i]);
    }
    reply.cross_sections = std::move(sections);
}

}  // namespace tessarin::model::fea
