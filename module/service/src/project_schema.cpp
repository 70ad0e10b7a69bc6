#include "tessarin/model/fea/service/project_schema.h"

#include <stdexcept>

#include "tessarin/model/fea/model/designcases.h"
#include "tessarin/model/fea/storage/node_views.h"
#include "tessarin/model/fea/storage/schema_recreation.h"

namespace tessarin::model::fea {

void create_project_schema(const ProjectContext& project) {
    recreate_schema(project.session);

    // Through the operation itself, so that the default design case is
    // stored exactly like any other.
    AddDesignCaseInfoRequest default_case;
    default_case.name = "default";
    default_case.creator = "system";
    AddDesignCaseInfoReply created;
    add_designcase(project, std::move(default_case), created);
    if (created.id != 1) throw std::runtime_error("Creation of default design case failed");

    create_node_views(project.session);
}

}  // namespace tessarin::model::fea
