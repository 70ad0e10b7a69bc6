#include "qor/app/module_loader.h"

#include <dlfcn.h>

#include "qor/app/module_export.h"

namespace qor::app {
namespace {

// Owns the module handle and the service; declared member order guarantees
// the service is released before the code that implements it is unloaded.
struct LoadedService {
  void* handle = nullptr;
  std::shared_ptr<IService> service;

  ~LoadedService() {
    service.reset();
    if (handle != nullptr) dlclose(handle);
  }
};

std::string last_dl_error() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

}  // namespace

std::shared_ptr<IService> load_service(const std::string& module_path,
                                       const std::string& record_name) {
  auto loaded = std::make_shared<LoadedService>();
  loaded->handle = dlopen(module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (loaded->handle == nullptr)
    throw ModuleLoadError("cannot load module " + module_path + ": " + last_dl_error());

  dlerror();
  void* record = dlsym(loaded->handle, record_name.c_str());
  if (record == nullptr)
    throw ModuleLoadError("module " + module_path + " has no entry record " + record_name);

  // The record is data holding the factory's address, not the factory itself.
  auto factory = *static_cast<const ServiceFactory*>(record);
  if (factory == nullptr)
    throw ModuleLoadError("entry record " + record_name + " of " + module_path + " is empty");

  try {
    loaded->service = factory();
  } catch (const std::exception& e) {
    throw ModuleLoadError("factory of " + module_path + " failed: " + e.what());
  }
  if (!loaded->service)
    throw ModuleLoadError("factory of " + module_path + " returned no service");

  IService* service = loaded->service.get();
  return std::shared_ptr<IService>(std::move(loaded), service);
}

}  // namespace qor::app
