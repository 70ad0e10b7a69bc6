#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Stores a section with its extended properties, under a new random guid
// when it has none, and replies with its row id.
void create_cross_section(const ProjectContext& project, CreateCrossSection request, CrossSectionCreated& reply);

// Stores the outline under the section number given as key: into every row
// with that number, or into a new row that carries nothing else.
void upsert_cross_section_geometry(const ProjectContext& project,
                                   tessarin::PutObject<CrossSectionGeometry> request, tessarin::GenericReply& reply);

}  // namespace tessarin::model::fea
