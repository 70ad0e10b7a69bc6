// Loads a plug-in module the way the host does: open the shared module, find
// its entry record, call the factory the record points to.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "qor/app/service.h"

namespace qor::app {

class ModuleLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Returns the service that the module's factory created. The returned pointer
// also keeps the module loaded: the service's code and deleter live in it, so
// the module is unloaded only after the last copy of the pointer is gone.
// Throws ModuleLoadError when the file cannot be loaded, the record is
// missing or null, or the factory throws or returns nothing.
std::shared_ptr<IService> load_service(const std::string& module_path,
                                       const std::string& record_name);

}  // namespace qor::app
