#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "model_fea_types.h"
#include "tessarin/model/fea/database/project_context.h"
#include "tessarin_types.h"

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

// Stores every entity with its guid normalised; the batch is stored whole or
// not at all.
void add_object(const ProjectContext& project, CREATE request, tessarin::GenericReply& reply);

void get_objects(const ProjectContext& project, GET_ALL_ENTITIES request, ALL_ENTITIES& reply);

void get_objects_id(const ProjectContext& project, GET_ALL_ENTITIES_ID request, ALL_ENTITIES_ID& reply);

}  // namespace tessarin::model::fea
