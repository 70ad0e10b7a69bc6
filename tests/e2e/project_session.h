// Test-side helpers: one project on a running server, called with the
// generated message types in a chosen encoding, and the rule that turns an
// operation the module does not offer yet into a skipped test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "call_errors.h"
#include "project_manager_types.h"
#include "project_service_services.h"
#include "rpc_client.h"
#include "typed_call.h"

namespace e2e {

namespace fea = tessarin::model::fea;

inline const std::string& manager_id() { return fea::ProjectManager_Metadata::GlobalInstanceID; }

inline const char* encoding_name(feactl::Encoding encoding) {
  switch (encoding) {
    case feactl::Encoding::json: return "json";
    case feactl::Encoding::compact_binary_v1: return "cb1";
    case feactl::Encoding::compact_binary_v2: return "cb2";
  }
  return "?";
}

class ProjectSession {
 public:
  ProjectSession(const feactl::Endpoint& endpoint, const std::string& file,
                 feactl::Encoding encoding = feactl::Encoding::json)
      : client_(endpoint), encoding_(encoding) {
    tessarin::model::OpenProjectRequest request;
    request.filename = file;
    id_ = feactl::call<tessarin::model::OpenProjectResponse>(client_, manager_id(), "open", request, encoding)
              .instance_id;
  }

  template <typename Reply, typename Request>
  Reply call(const std::string& operation, const Request& request) {
    return feactl::call<Reply>(client_, id_, operation, request, encoding_);
  }

  // `count` reports its own failures inside the reply.
  std::uint32_t count(const std::string& table) {
    fea::CountRequest request;
    request.table = table;
    const auto reply = call<fea::CountReply>("count", request);
    if (!reply.error.empty()) throw feactl::CallFailed(200, "operation_failed", reply.error);
    return reply.count;
  }

  const std::string& id() const { return id_; }
  feactl::RpcClient& client() { return client_; }

 private:
  feactl::RpcClient client_;
  feactl::Encoding encoding_;
  std::string id_;
};

}  // namespace e2e
