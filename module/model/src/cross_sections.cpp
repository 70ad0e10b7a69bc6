/*
 * Writes cross sections into the cross_section table. create_cross_section inserts a full row with
 * the extended properties encoded into raw, and reads the new row id before committing.
 * upsert_cross_section_geometry encodes an outline into raw and updates every row with the given
 * number, inserting a bare row only when none changed.
 */
#include "tessarin/model/fea/model/cross_sections.h"

#include <boost/uuid/uuid_io.hpp>
#include <qor/log/global_log.h>

#include "tessarin/model/fea/storage/inserted_row_id.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/random_uuid.h"
#include "tessarin/model/fea/storage/record_buffer.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

void create_cross_section(const ProjectContext& project, CreateCrossSection request, CrossSectionCreated& reply) {
    CrossSection& section = request.cross_section;
    // A section without a guid gets a fresh random one here, before the insert.
    if (section.guid.empty()) section.guid = random_uuid_text();
    RecordBuffer encoder;
    const auto raw = encoder.encode(section.extprops);
    TransactionGuard guard(project.session);
    PreparedStatement(project,
                      "insert into cross_section (number, guid, name, type, area, zs, ys, iy, iz, iyz, it, raw)   "
                      "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .execute(section.number, section.guid, section.name, section.type, section.area, section.zs, section.ys,
                 section.iy, section.iz, section.iyz, section.it, raw);
    // Read inside the transaction, straight after the insert, so that the id is the one this
    // insert produced.
    reply.id = inserted_row_id(project);
    guard.commit();
}

void upsert_cross_section_geometry(const ProjectContext& project,
                                   tessarin::PutObject<CrossSectionGeometry> request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    RecordBuffer encoder;
    const auto raw = encoder.encode(request.value);
    QOR_LOG(qor::log::info) << project.instance_id << ": upsert_cross_section_geometry update";
    PreparedStatement update(project, "update cross_section set raw=? where number = ?");
    update.execute(raw, request.key);
    // Zero changed rows means no row has this number, so a row is inserted with only number and
    // raw set and every other column left to the table's defaults.
    if (update.changed_rows() == 0) {
        QOR_LOG(qor::log::info) << project.instance_id << ": upsert_cross_section_geometry updated failed -> trying insert";
        PreparedStatement(project, "insert into cross_section (number, raw) values (?, ?)").execute(request.key, raw);
    }
    guard.commit();
}

}  // namespace tessarin::model::fea
