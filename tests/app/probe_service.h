// The service of the probe modules: counts what the host did to it.
#pragma once

#include "qor/app/service.h"

class ProbeService : public qor::app::IService {
 public:
  virtual int starts() const = 0;
  virtual int stops() const = 0;
};
