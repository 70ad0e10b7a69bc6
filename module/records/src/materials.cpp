/*
 * Material records are kept twice: whole in the encoded raw column, and for create and update also
 * as separate columns that queries can read. Each write runs in its own transaction. List and
 * delete go through helpers shared with views. Get and try-get only throw.
 */
#include "tessarin/model/fea/records/materials.h"

#include <optional>

#include "delete_by_ref.h"
#include "list_records.h"
#include "max_id.h"
#include "tessarin/model/fea/storage/not_implemented.h"
#include "tessarin/model/fea/storage/prepared_statement.h"
#include "tessarin/model/fea/storage/random_uuid.h"
#include "tessarin/model/fea/storage/record_buffer.h"
#include "tessarin/model/fea/storage/transaction_guard.h"

namespace tessarin::model::fea {

namespace {

// mue is the one optional value here: when it is absent, an empty optional goes to the statement
// instead of a number.
std::optional<double> mue_of(const Material& material) {
    if (material.mue.is_nothing()) return std::nullopt;
    return material.mue.value();
}

}  // namespace

void create_material(const ProjectContext& project, Material request, MaterialRef& reply) {
    TransactionGuard guard(project.session);
    // The uid is filled in before the record is encoded below, so raw and the uid column hold the
    // same uid, unlike views.
    if (request.uid.empty()) request.uid = random_uuid_text();
    RecordBuffer encoder;
    PreparedStatement(project,
                      "INSERT INTO material (number, uid, name, family, class, emod, gmod, kmod, mue, gamma, rho, "
                      "alpha, raw) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .execute(request.matno, request.uid, request.name, static_cast<int32_t>(request.fam), request.matcl,
                 request.emod, request.gmod, request.kmod, mue_of(request), request.gamma, request.rho, request.alpha,
                 encoder.encode(request));
    reply.uid = request.uid;
    // max(id) is read inside the same transaction, right after the insert, which lets it name the
    // row just stored.
    reply.id = max_id(project, "select max(id) from material");
    guard.commit();
}

void update_material(const ProjectContext& project, Material request, tessarin::GenericReply&) {
    TransactionGuard guard(project.session);
    RecordBuffer encoder;
    // number and uid are not in the SET list: they keep their stored values even when raw now
    // holds different ones from the request.
    PreparedStatement(project,
                      "UPDATE material SET raw=?, name=?, family=?, class=?, emod=?, gmod=?, kmod=?, mue=?, "
                      "gamma=?, rho=?, alpha=? where id=?")
        .execute(encoder.encode(request), request.name, static_cast<int32_t>(request.fam), request.matcl,
                 request.emod, request.gmod, request.kmod, mue_of(request), request.gamma, request.rho, request.alpha,
                 request.id);
    guard.commit();
}

void delete_material(const ProjectContext& project, MaterialRef request, tessarin::GenericReply&) {
    delete_by_ref(project, "material", request.id, request.uid);
}

void list_materials(const ProjectContext& project, ListMaterials, tessarin::Batch<Material>& reply) {
    list_records(project, "material", reply.items);
}

void get_material(const ProjectContext&, MaterialRef, Material&) {
    throw_not_implemented();
}

void try_get_material(const ProjectContext&, MaterialRef, tessarin::OptionalValue<Material>&) {
    throw_not_implemented();
}

}  // namespace tessarin::model::fea
