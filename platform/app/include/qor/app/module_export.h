// The one platform-specific piece of a module's entry record: how the data
// symbol the host looks for is exported, and where it lives.
#pragma once

#include <memory>

#include "qor/app/service.h"

namespace qor::app {

using ServiceFactory = std::shared_ptr<IService> (*)();

}  // namespace qor::app

// A module is built with hidden visibility, so this record is its only export.
// The dedicated section mirrors the Windows layout, where the host may find
// the record by section as well as by name.
#if defined(_WIN32)
#define QOR_MODULE_RECORD extern "C" __declspec(dllexport) __declspec(allocate("modsvc"))
#else
#define QOR_MODULE_RECORD \
  extern "C" __attribute__((visibility("default"), used, section("modsvc")))
#endif
