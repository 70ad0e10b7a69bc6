#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/database/project_context.h"
#include "tessarin_types.h"

namespace tessarin::model::fea {

// Stores a section with its extended properties, under a new random guid
// when it has none, and replies with its row id.
void create_cross_section(const ProjectContext& project, CreateCrossSection request, CrossSectionCreated& reply);

// The sections that match `where_clause` (SQL without the WHERE keyword; empty
// for all), in table order. The clause may only read: anything that is not a
// single read-only query fails the operation and changes nothing. Columns a
// geometry-only row leaves NULL come back as empty texts and zeros.
void get_cross_section(const ProjectContext& project, GetCrossSectionRequest request, CrossSectionReply& reply);

// Stores the outline under the section number given as key: into every row
// with that number, or into a new row that carries nothing else.
void upsert_cross_section_geometry(const ProjectContext& project,
                                   tessarin::PutObject<CrossSectionGeometry> request, tessarin::GenericReply& reply);

}  // namespace tessarin::model::fea
