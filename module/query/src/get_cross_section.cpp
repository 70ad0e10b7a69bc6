#include "tessarin/model/fea/query/get_cross_section.h"

#include <unordered_map>
#include <vector>

#include <Poco/Data/RecordSet.h>
#include <Poco/Data/Statement.h>

#include "tessarin/model/fea/query/read_only_scope.h"
#include "tessarin/model/fea/storage/raw_record.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;

namespace {

// A row that upsert_cross_section_geometry made on its own has only a number
// and a geometry; its other columns read as the field defaults so that one
// such row does not make every query of the table fail.
template <typename T>
T value_or_default(const Poco::Data::RecordSet& rows, std::size_t column, std::size_t row) {
    Poco::Dynamic::Var value = rows.value(column, row);
    return value.isEmpty() ? T{} : value.convert<T>();
}

CrossSection section_of(const Poco::Data::RecordSet& rows, std::size_t row) {
    CrossSection section;
    section.number = value_or_default<int32_t>(rows, 0, row);
    section.guid = value_or_default<std::string>(rows, 1, row);
    section.name = value_or_default<std::string>(rows, 2, row);
    section.type = value_or_default<std::string>(rows, 3, row);
    section.area = value_or_default<double>(rows, 4, row);
    section.zs = value_or_default<double>(rows, 5, row);
    section.ys = value_or_default<double>(rows, 6, row);
    section.iy = value_or_default<double>(rows, 7, row);
    section.iz = value_or_default<double>(rows, 8, row);
    section.iyz = value_or_default<double>(rows, 9, row);
    section.it = value_or_default<double>(rows, 10, row);
    return section;
}

// The sections and, at the same positions, their row ids, by which their
// records are found.
struct SelectedSections {
    std::vector<CrossSection> sections;
    std::vector<int64_t> ids;
};

SelectedSections select_sections(Poco::Data::Session& session, const std::string& condition) {
    ReadOnlyScope scope(
        session, "SELECT number, guid, name, type, area, zs, ys, iy, iz, iyz, it, id FROM cross_section" + condition);
    Poco::Data::Statement select(session);
    select << scope.sql(), now;
    Poco::Data::RecordSet rows(select);
    SelectedSections selected;
    for (std::size_t row = 0; row < rows.rowCount(); ++row) {
        selected.sections.push_back(section_of(rows, row));
        selected.ids.push_back(rows.value(11, row).convert<int64_t>());
    }
    return selected;
}

// Keyed by row id: the caller's condition may order the rows of this query
// differently from those of select_sections (an ORDER BY a column position,
// a random order), so the two lists are not paired by position.
std::unordered_map<int64_t, Poco::Data::BLOB> select_records(Poco::Data::Session& session,
                                                             const std::string& condition) {
    ReadOnlyScope scope(session, "SELECT id, raw FROM cross_section" + condition);
    std::vector<int64_t> ids;
    std::vector<Poco::Data::BLOB> records;
    session << scope.sql(), into(ids), into(records), now;
    std::unordered_map<int64_t, Poco::Data::BLOB> by_id;
    for (std::size_t i = 0; i < ids.size() && i < records.size(); ++i) by_id.emplace(ids[i], std::move(records[i]));
    return by_id;
}

// A geometry record in `raw` yields empty properties: its field 0 is not the
// properties map and is skipped. A NULL record has no properties at all.
DDataCluster extprops_of(const Poco::Data::BLOB& raw) {
    if (raw.size() == 0) return {};
    return from_raw<DDataCluster>(raw);
}

}  // namespace

void get_cross_section(const ProjectContext& project, GetCrossSectionRequest request, CrossSectionReply& reply) {
    const std::string condition = request.where_clause.empty() ? "" : " WHERE " + request.where_clause;
    SelectedSections selected = select_sections(project.session, condition);
    if (request.with_extprops) {
        const auto records = select_records(project.session, condition);
        for (std::size_t i = 0; i < selected.sections.size(); ++i) {
            const auto record = records.find(selected.ids[i]);
            if (record != records.end()) selected.sections[i].extprops = extprops_of(record->second);
        }
    }
    reply.cross_sections = std::move(selected.sections);
}

}  // namespace tessarin::model::fea
