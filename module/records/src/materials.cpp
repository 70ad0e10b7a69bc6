#include "tessarin/model/fea/records/materials.h"

#include <Poco/Nullable.h>

#include "delete_by_ref.h"
#include "list_records.h"
#include "tessarin/model/fea/storage/not_implemented.h"
#include "tessarin/model/fea/storage/random_uuid.h"
#include "tessarin/model/fea/storage/raw_record.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

using Poco::Data::Keywords::bind;
using Poco::Data::Keywords::into;
using Poco::Data::Keywords::now;
using Poco::Data::Keywords::use;

namespace {

Poco::Nullable<double> mue_of(const Material& material) {
    if (material.mue.is_nothing()) return {};
    return material.mue.value();
}

}  // namespace

void create_material(const ProjectContext& project, Material request, MaterialRef& reply) {
    TransactionGuard guard(project.session);
    if (request.uid.empty()) request.uid = random_uuid_text();
    int32_t family = request.fam;
    project.session << "INSERT INTO material (number, uid, name, family, class, emod, gmod, kmod, mue, gamma, rho, "
                       "alpha, raw) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        use(request.matno), use(request.uid), use(request.name), use(family), use(request.matcl), use(request.emod),
        use(request.gmod), use(request.kmod), bind(mue_of(request)), use(request.gamma), use(request.rho),
        use(request.alpha), bind(to_raw(request)), now;
    reply.uid = request.uid;
    int32_t id = 0;
    project.session << "select max(id) from material", into(id), now;
    reply.id = id;
    guard.commit();
}

void update_material(const ProjectContext& project, Material request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    int32_t family = request.fam;
    project.session << "UPDATE material SET raw=?, name=?, family=?, class=?, emod=?, gmod=?, kmod=?, mue=?, "
                       "gamma=?, rho=?, alpha=? where id=?",
        bind(to_raw(request)), use(request.name), use(family), use(request.matcl), use(request.emod), use(request.gmod),
        use(request.kmod), bind(mue_of(request)), use(request.gamma), use(request.rho), use(request.alpha),
        use(request.id), now;
    guard.commit();
}

void delete_material(const ProjectContext& project, MaterialRef request, tessarin::GenericReply&) {
    delete_by_ref(project.session, "material", request.id, request.uid);
}

void list_materials(const ProjectContext& project, ListMaterials, tessarin::Batch<Material>& reply) {
    list_t_impl(project.session, "material", reply.items);
}

void get_material(const ProjectContext&, MaterialRef, Material&) {
    throw_not_implemented();
}

void try_get_material(const ProjectContext&, MaterialRef, tessarin::OptionalValue<Material>&) {
    throw_not_implemented();
}

}  // namespace tessarin::model::fea
