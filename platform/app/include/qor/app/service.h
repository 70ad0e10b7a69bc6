// The interface through which the host drives a plug-in's services.
#pragma once

namespace qor::app {

// The host calls start() once the object exists and stop() before it releases
// it, never both at once and never while remote calls are being served.
class IService {
 public:
  virtual ~IService() = default;
  virtual void start() = 0;
  virtual void stop() = 0;
};

}  // namespace qor::app
