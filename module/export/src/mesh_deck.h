#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model_fea_types.h"

namespace tessarin::model::fea {

// The meshing program's deck: a fixed header, then one record per numbered
// entity in the order given (a structural point, line or area), then "end".
// Entities numbered 0 or below have no place in the deck and are left out.
std::string mesh_deck(const std::string& project_name, const std::vector<std::shared_ptr<Entity>>& entities);

}  // namespace tessarin::model::fea
