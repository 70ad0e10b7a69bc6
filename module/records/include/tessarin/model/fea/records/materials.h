#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Stores a new material, giving it a fresh uid when it has none; the reply
// names the new row by id and uid.
void create_material(const ProjectContext& project, Material request, MaterialRef& reply);

// Replaces the stored record and its columns of the row `request.id`; the
// row's number and uid columns keep their values.
void update_material(const ProjectContext& project, Material request, tessarin::GenericReply& reply);

void delete_material(const ProjectContext& project, MaterialRef request, tessarin::GenericReply& reply);

// Appends every stored material, with id and uid taken from its row.
void list_materials(const ProjectContext& project, ListMaterials request, tessarin::Batch<Material>& reply);

// Not provided: they throw "not implemented".
void get_material(const ProjectContext& project, MaterialRef request, Material& reply);
void try_get_material(const ProjectContext& project, MaterialRef request, tessarin::OptionalValue<Material>& reply);

}  // namespace tessarin::model::fea
