/*
 * Checks load_service against probe modules built with different factory behaviours. One module
 * yields a working service. The others, like a missing file or record, must each fail with a
 * ModuleLoadError whose message holds the expected part.
 */
#include "qor/app/module_loader.h"

#include <gtest/gtest.h>

#include "probe_service.h"

namespace {

const std::string kRecord = "fea_project_manager";

TEST(ModuleLoader, LoadsTheServiceAndKeepsTheModuleAliveWithIt) {
  auto service = qor::app::load_service(PROBE_MODULE_OK, kRecord);
  ASSERT_TRUE(service);
  service->start();
  service->stop();
  // The cast holds because the probe factory returns a Probe, which derives from ProbeService.
  auto* probe = static_cast<ProbeService*>(service.get());
  EXPECT_EQ(probe->starts(), 1);
  EXPECT_EQ(probe->stops(), 1);
}

TEST(ModuleLoader, ReportsEveryWayLoadingCanFail) {
  struct Case {
    std::string module;
    std::string record;
    std::string message_part;
  };
  const Case cases[] = {
      {"/nonexistent/module.so", kRecord, "cannot load module"},
      {PROBE_MODULE_OK, "no_such_record", "has no entry record no_such_record"},
      {PROBE_MODULE_THROWS, kRecord, "failed: probe refuses"},
      {PROBE_MODULE_NULL, kRecord, "returned no service"},
  };
  for (const auto& c : cases) {
    try {
      qor::app::load_service(c.module, c.record);
      // Reached only when load_service returned; an exception of another type escapes and fails
      // the test.
      ADD_FAILURE() << c.module << " " << c.record << " loaded";
    } catch (const qor::app::ModuleLoadError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message_part), std::string::npos) << e.what();
    }
  }
}

}  // namespace
