// A minimal plug-in module for the loader tests. PROBE_FACTORY selects how its
// entry record behaves.
#include <memory>
#include <stdexcept>

#include "probe_service.h"
#include "qor/app/module_export.h"

namespace {

class Probe final : public ProbeService {
 public:
  void start() override { ++starts_; }
  void stop() override { ++stops_; }
  int starts() const override { return starts_; }
  int stops() const override { return stops_; }

 private:
  int starts_ = 0;
  int stops_ = 0;
};

std::shared_ptr<qor::app::IService> make_probe() {
#if PROBE_FACTORY == 1
  throw std::runtime_error("probe refuses");
#elif PROBE_FACTORY == 2
  return nullptr;
#else
  return std::make_shared<Probe>();
#endif
}

}  // namespace

QOR_MODULE_RECORD const qor::app::ServiceFactory fea_project_manager = &make_probe;
