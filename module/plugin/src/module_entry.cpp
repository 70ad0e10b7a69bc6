// The module's one export: the record through which the host finds the
// plug-in factory. Kept apart from everything else so that the shared module
// and the static library for tests differ only by this file.
#include "qor/app/module_export.h"
#include "tessarin/model/fea/plugin/project_manager_plugin.h"

QOR_MODULE_RECORD const qor::app::ServiceFactory fea_project_manager = &tessarin::model::fea::make_project_manager_plugin;
