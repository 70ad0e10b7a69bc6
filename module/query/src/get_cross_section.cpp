#include "tessarin/model/fea/query/get_cross_section.h"

#include <span>
#include <unordered_map>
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

// The sections and, at the same positions, their row ids, by which their
// records are found.
struct SelectedSections {
    std::vector<CrossSection> sections;
    std::vector<int64_t> ids;
};

// `where_filter` is " WHERE " and the caller's condition, or empty.
SelectedSections select_sections(Poco::Data::Session& session, const std::string& where_filter) {
    CallerSql checked(session,
                      "SELECT number, guid, name, type, area, zs, ys, iy, iz, iyz, it, id FROM cross_section" +
                          where_filter,
                      CallerSqlAccess::read_only);
    PreparedStatement& rows = checked.statement();
    SelectedSections selected;
    checked.run([&] {
        while (rows.next_row()) {
            selected.sections.push_back(section_of(rows));
            selected.ids.push_back(rows.column_int64(11));
        }
    });
    return selected;
}

// A geometry record in `raw` yields empty properties: its field 0 is not the
// properties map and is skipped. A NULL record has no properties at all.
DDataCluster extprops_of(std::span<const uint8_t> raw) {
    if (raw.empty()) return {};
    return bond::from_compact_binary<DDataCluster>(raw);
}

// Keyed by row id: the caller's condition may order the rows of this query
// differently from those of select_sections (an ORDER BY a column position,
// a random order), so the two lists are not paired by position.
std::unordered_map<int64_t, DDataCluster> select_extprops(Poco::Data::Session& session,
                                                          const std::string& where_filter) {
    CallerSql checked(session, "SELECT id, raw FROM cross_section" + where_filter, CallerSqlAccess::read_only);
    PreparedStatement& rows = checked.statement();
    std::unordered_map<int64_t, DDataCluster> by_id;
    checked.run([&] {
        while (rows.next_row()) by_id.emplace(rows.column_int64(0), extprops_of(rows.column_bytes(1)));
    });
    return by_id;
}

}  // namespace

void get_cross_section(const ProjectContext& project, GetCrossSectionRequest request, CrossSectionReply& reply) {
    const std::string& condition = request.where_clause;
    const std::string where_filter = condition.empty() ? "" : " WHERE " + condition;
    SelectedSections selected = select_sections(project.session, where_filter);
    if (request.with_extprops) {
        const auto extprops = select_extprops(project.session, where_filter);
        for (std::size_t i = 0; i < selected.sections.size(); ++i) {
            const auto found = extprops.find(selected.ids[i]);
            if (found != extprops.end()) selected.sections[i].extprops = found->second;
        }
    }
    reply.cross_sections = std::move(selected.sections);
}

}  // namespace tessarin::model::fea
