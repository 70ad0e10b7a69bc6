// Reading the stored structural entities, for the operations of every area
// that draw on them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model_fea_types.h"
#include "tessarin/model/fea/storage/project_context.h"

namespace tessarin::model::fea {

// The canonical form of an entity guid: without a leading "guid:128:" marker
// and without trailing blanks (code 32 only). A text that holds the marker
// further in is taken as it is.
std::string normalize_guid(const std::string& text);

// Runs the entity query, for all entities or those whose type column equals
// `type`, with its log line, and hands each row's stored record to `row`
// while the row is current: only one row is held at a time.
void for_each_entity_record(const ProjectContext& project, std::optional<int32_t> type,
                            const std::function<void(std::span<const uint8_t>)>& row);

// Decodes the stored entities in row order, all of them or only those whose
// type column equals `type`. Rows are fetched one at a time so that only one
// record is held besides the decoded list.
std::vector<std::shared_ptr<Entity>> select_entities(const ProjectContext& project, std::optional<int32_t> type);

}  // namespace tessarin::model::fea
