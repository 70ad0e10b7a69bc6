#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tessarin/model/fea/mesh/section_outline.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// A section as the sweep uses it: the cleaned outline and the vertices of a
// band closed at both ends (band_indices), worked out once per section.
struct SectionShape {
    Outline outline;
    std::vector<std::uint32_t> band;
};

// Section number -> shape, for every row of cross_section. Rows are fetched
// and decoded one at a time, so only one record is held at once; of several
// rows with one number the first wins. A row that still holds the extended
// properties of a new section decodes to an empty outline. A NULL number
// reads as 0 and a NULL record as no bytes.
std::map<std::int32_t, SectionShape> load_section_table(const ProjectContext& project);

}  // namespace tessarin::model::fea
