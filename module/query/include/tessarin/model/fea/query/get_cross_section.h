#pragma once

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// The sections that match `where_clause` (SQL without the WHERE keyword; empty
// for all), in table order. The clause may only read: anything that is not a
// single read-only query fails the operation and changes nothing. Columns a
// geometry-only row leaves NULL come back as empty texts and zeros.
void get_cross_section(const ProjectContext& project, GetCrossSectionRequest request, CrossSectionReply& reply);

}  // namespace tessarin::model::fea
