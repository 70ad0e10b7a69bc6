#include "tessarin/model/fea/model/client_log.h"

#include <qor/log/escaped.h>
#include <qor/log/global_log.h>

namespace tessarin::model::fea {

void log(const ProjectContext& project, LogEntry request, tessarin::GenericReply&) {
    // As a number, so that a level this build does not know still shows. The
    // text is the caller's, so it cannot end the line and forge another.
    QOR_LOG(qor::log::info) << project.instance_id << ": " << static_cast<int32_t>(request.level) << ": "
                            << qor::log::escape_control_characters(request.text);
}

}  // namespace tessarin::model::fea
