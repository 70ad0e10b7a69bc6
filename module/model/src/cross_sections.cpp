#include "tessarin/model/fea/model/cross_sections.h"

#include <Poco/Data/Statement.h>
#include <boost/uuid/uuid_io.hpp>
#include <qor/log/global_log.h>

#include "tessarin/model/fea/storage/random_uuid.h"
#include "tessarin/model/fea/storage/raw_record.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

void create_cross_section(const ProjectContext& project, CreateCrossSection request, CrossSectionCreated& reply) {
    CrossSection& section = request.cross_section;
    if (section.guid.empty()) section.guid = random_uuid_text();
    Poco::Data::BLOB raw = to_raw(section.extprops);
    TransactionGuard guard(project.session);
    project.session << "insert into cross_section (number, guid, name, type, area, zs, ys, iy, iz, iyz, it, raw)   "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        use(section.number), use(section.guid), use(section.name), use(section.type), use(section.area),
        use(section.zs), use(section.ys), use(section.iy), use(section.iz), use(section.iyz), use(section.it),
        use(raw), now;
    project.session << "SELECT LAST_INSERT_ROWID()", into(reply.id), now;
    guard.commit();
}

void upsert_cross_section_geometry(const ProjectContext& project,
                                   tessarin::PutObject<CrossSectionGeometry> request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    Poco::Data::BLOB raw = to_raw(request.value);
    QOR_LOG(qor::log::info) << project.instance_id << ": upsert_cross_section_geometry update";
    Poco::Data::Statement update(project.session);
    update << "update cross_section set raw=? where number = ?", use(raw), use(request.key);
    if (update.execute() == 0) {
        QOR_LOG(qor::log::info) << project.instance_id << ": upsert_cross_section_geometry updated failed -> trying insert";
        project.session << "insert into cross_section (number, raw) values (?, ?)", use(request.key), use(raw), now;
    }
    guard.commit();
}

}  // namespace tessarin::model::fea
