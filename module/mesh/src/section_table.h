#pragma once

#include <cstdint>
#include <map>

#include <Poco/Data/Session.h>

#include "tessarin/model/fea/mesh/section_outline.h"

namespace tessarin::model::fea {

// Section number -> cleaned outline, for every row of cross_section. Rows are
// fetched and decoded one at a time, so only one record is held at once; of
// several rows with one number the first wins. A row that still holds the
// extended properties of a new section decodes to an empty outline.
std::map<std::int32_t, Outline> load_section_table(Poco::Data::Session& session);

}  // namespace tessarin::model::fea
