#include "tessarin/model/fea/query/get_cross_section.h"

#include <algorithm>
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

std::vector<CrossSection> select_sections(Poco::Data::Session& session, const std::string& condition) {
    ReadOnlyScope scope(session,
                        "SELECT number, guid, name, type, area, zs, ys, iy, iz, iyz, it FROM cross_section" + condition);
    Poco::Data::Statement select(session);
    select << scope.sql(), now;
    Poco::Data::RecordSet rows(select);
    std::vector<CrossSection> sections;
    for (std::size_t row = 0; row < rows.rowCount(); ++row) sections.push_back(section_of(rows, row));
    return sections;
}

// The records of the same rows as select_sections, in the same order: both
// run with one condition on one session, one after the other.
std::vector<Poco::Data::BLOB> select_records(Poco::Data::Session& session, const std::string& condition) {
    ReadOnlyScope scope(session, "SELECT id, raw FROM cross_section" + condition);
    std::vector<int32_t> ids;
    std::vector<Poco::Data::BLOB> records;
    session << scope.sql(), into(ids), into(records), now;
    return records;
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
    std::vector<CrossSection> sections = select_sections(project.session, condition);
    if (request.with_extprops) {
        std::vector<Poco::Data::BLOB> records = select_records(project.session, condition);
        const std::size_t paired = std::min(records.size(), sections.size());
        for (std::size_t i = 0; i < paired; ++i) sections[i].extprops = extprops_of(records[i]);
    }
    reply.cross_sections = std::move(sections);
}

}  // namespace tessarin::model::fea
