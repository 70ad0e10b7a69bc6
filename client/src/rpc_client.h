// One keep-alive HTTP connection to a server. Not shareable between threads:
// concurrent callers each make their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

namespace Poco::Net {
class HTTPClientSession;
class HTTPRequest;
class HTTPResponse;
}

namespace feactl {

class CallFailed;

struct Endpoint {
  std::string url = "http://127.0.0.1:8640";
  std::string token;  // sent as a bearer token when not empty
};

struct HttpReply {
  int status = 0;
  std::string content_type;
  std::string body;
  std::string node;  // the X-Fea-Node that servers of a fleet name themselves with
};

class RpcClient {
 public:
  // Throws std::invalid_argument for a URL that is not http://host[:port].
  explicit RpcClient(Endpoint endpoint,
                     std::chrono::milliseconds timeout = std::chrono::seconds(60));
  ~RpcClient();
  RpcClient(const RpcClient&) = delete;
  RpcClient& operator=(const RpcClient&) = delete;

  // Both throw CannotConnect when no complete reply arrives; any status,
  // error statuses included, is returned.
  HttpReply post(const std::string& path, const std::string& content_type, std::string_view body);
  HttpReply get(const std::string& path);
  // A GET whose body goes to `body` when the status is 200 (the reply then
  // holds none), so that a large download never sits in memory. Throws
  // CannotConnect also when fewer bytes arrive than the reply announced.
  HttpReply download(const std::string& path, std::ostream& body);
  // A PUT of the `size` bytes that `body` holds, streamed. The request asks
  // to be told to go on first (Expect: 100-continue), so that a refusal of
  // the header (a name taken, a file too large) comes before the bytes go.
  HttpReply upload(const std::string& path, const std::string& content_type, std::istream& body,
                   std::uint64_t size);
  HttpReply remove(const std::string& path);  // DELETE

  // The project that the following requests concern, sent as X-Fea-Project:
  // a proxy in front of several servers routes on it to the one server that
  // holds the project, and a single server ignores it. Empty: none. Throws
  // std::invalid_argument for a name that cannot travel in a header.
  void set_project(const std::string& name);

  // Calls an operation and returns the reply body; throws CallFailed for an
  // error status, with the text and kind from the error body.
  std::string call(const std::string& instance_id, const std::string& operation,
                   const std::string& content_type, std::string_view body);

 private:
  HttpReply send(const std::string& method, const std::string& path, const std::string& content_type,
                 std::string_view body, std::ostream* download = nullptr);
  Poco::Net::HTTPRequest request_for(const std::string& method, const std::string& path,
                                     const std::string& content_type) const;
  // The reply to a request sent whole; fills `reply` as send() documents.
  HttpReply receive(Poco::Net::HTTPResponse& response, std::ostream* download);

  Endpoint endpoint_;
  std::string project_;
  std::unique_ptr<Poco::Net::HTTPClientSession> session_;
};

// The error an error reply carries: its text and kind when it has the
// server's error body, else its status.
CallFailed call_failure(const HttpReply& reply);

// The path of an operation: /rpc/<instance-id>/<operation>, the id escaped.
std::string operation_path(const std::string& instance_id, const std::string& operation);

}  // namespace feactl
