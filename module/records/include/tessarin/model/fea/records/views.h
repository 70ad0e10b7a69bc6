#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Stores a new view, giving it a fresh uid when it has none. The record is
// stored as received, so a generated uid lives only in the uid column.
void create_view(const ProjectContext& project, View request, ViewRef& reply);

// Replaces the stored record and name of the row `request.id`; the row's uid
// column keeps its value.
void update_view(const ProjectContext& project, View request, tessarin::GenericReply& reply);

void delete_view(const ProjectContext& project, ViewRef request, tessarin::GenericReply& reply);

// Appends every stored view, with id and uid taken from its row.
void list_views(const ProjectContext& project, ListViews request, tessarin::Batch<View>& reply);

// Not provided: they throw "not implemented".
void get_view(const ProjectContext& project, ViewRef request, View& reply);
void try_get_view(const ProjectContext& project, ViewRef request, tessarin::OptionalValue<View>& reply);

}  // namespace tessarin::model::fea
