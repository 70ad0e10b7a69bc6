/*
 * Talks to a server over one kept-alive Poco HTTP session. request_for builds each request's
 * headers: the bearer token, the content type and X-Fea-Project. send writes the request and its
 * body, and receive reads the status, content type, X-Fea-Node and either the body or a streamed
 * download. upload differs from send because it sends its body only after peekResponse has
 * reported the go-ahead. Any Poco exception resets the session and is rethrown as CannotConnect.
 * Error statuses are returned to the caller, and call and call_failure turn them into CallFailed.
 */
#include "rpc_client.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>
#include <Poco/Net/HTTPClientSession.h>
#include <Poco/Net/HTTPRequest.h>
#include <Poco/Net/HTTPResponse.h>
#include <Poco/StreamCopier.h>
#include <Poco/URI.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <stdexcept>

#include "call_errors.h"

namespace feactl {
namespace {

std::unique_ptr<Poco::Net::HTTPClientSession> open_session(const std::string& url,
                                                           std::chrono::milliseconds timeout) {
  Poco::URI uri;
  try {
    uri = Poco::URI(url);
  } catch (const Poco::SyntaxException&) {
    throw std::invalid_argument("not a server URL: \"" + url + "\"");
  }
  if (uri.getScheme() != "http" || uri.getHost().empty())
    throw std::invalid_argument("not a server URL: \"" + url + "\" (expected http://host:port)");
  auto session = std::make_unique<Poco::Net::HTTPClientSession>(uri.getHost(), uri.getPort());
  session->setTimeout(Poco::Timespan(std::chrono::duration_cast<std::chrono::microseconds>(timeout).count()));
  session->setKeepAlive(true);
  return session;
}

}  // namespace

// Error replies carry {"error": text, "type": kind}; anything else (a proxy's
// page, say) is reported with its status alone.
CallFailed call_failure(const HttpReply& reply) {
  // A body that is not JSON, or not an object, makes Poco throw. That exception is swallowed, and
  // the reply falls through to the status-only message. A missing "type" field gives an empty
  // kind.
  try {
    Poco::JSON::Parser parser;
    const auto object = parser.parse(reply.body).extract<Poco::JSON::Object::Ptr>();
    if (object && object->has("error"))
      return CallFailed(reply.status, object->optValue<std::string>("type", ""),
                        object->getValue<std::string>("error"));
  } catch (const Poco::Exception&) {
  }
  return CallFailed(reply.status, "", "HTTP status " + std::to_string(reply.status));
}

// endpoint_ is declared before session_, so it has already been moved into when open_session reads
// endpoint_.url. The moved-from parameter is never read.
RpcClient::RpcClient(Endpoint endpoint, std::chrono::milliseconds timeout)
    : endpoint_(std::move(endpoint)), session_(open_session(endpoint_.url, timeout)) {}

RpcClient::~RpcClient() = default;

HttpReply RpcClient::post(const std::string& path, const std::string& content_type, std::string_view body) {
  return send(Poco::Net::HTTPRequest::HTTP_POST, path, content_type, body);
}

HttpReply RpcClient::get(const std::string& path) {
  return send(Poco::Net::HTTPRequest::HTTP_GET, path, "", {});
}

void RpcClient::set_project(const std::string& name) {
  // A line break would end the header and start another one of the caller's choosing.
  if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; }))
    throw std::invalid_argument("a project name holds a control character: \"" + name + "\"");
  project_ = name;
}

std::string RpcClient::call(const std::string& instance_id, const std::string& operation,
                            const std::string& content_type, std::string_view body) {
  HttpReply reply = post(operation_path(instance_id, operation), content_type, body);
  if (reply.status != 200) throw call_failure(reply);
  return std::move(reply.body);
}

HttpReply RpcClient::download(const std::string& path, std::ostream& body) {
  return send(Poco::Net::HTTPRequest::HTTP_GET, path, "", {}, &body);
}

HttpReply RpcClient::upload(const std::string& path, const std::string& content_type, std::istream& body,
                            std::uint64_t size) {
  Poco::Net::HTTPRequest request = request_for(Poco::Net::HTTPRequest::HTTP_PUT, path, content_type);
  // The announced length is `size`. The server relies on it to know where the upload ends, which
  // is why a short read below must not go unnoticed.
  request.setContentLength64(static_cast<Poco::Int64>(size));
  request.setExpectContinue(true);
  try {
    std::ostream& out = session_->sendRequest(request);
    Poco::Net::HTTPResponse response;
    // The bytes are copied only when the server answers that the upload may go on. Otherwise none
    // are sent, and the final reply is read as it is.
    if (session_->peekResponse(response)) {
      const std::uint64_t sent = Poco::StreamCopier::copyStream64(body, out);
      // A body stream shorter than `size` leaves the server waiting for the missing bytes, so the
      // connection is dropped. The runtime_error is not a Poco::Exception, so it escapes the catch
      // below unchanged and is not reported as CannotConnect.
      if (sent != size) {
        session_->reset();
        throw std::runtime_error("only " + std::to_string(sent) + " of " + std::to_string(size) +
                                 " bytes could be read for " + path);
      }
    }
    return receive(response, nullptr);
  } catch (const Poco::Exception& e) {
    session_->reset();
    throw CannotConnect("cannot reach " + endpoint_.url + ": " + e.displayText());
  }
}

HttpReply RpcClient::remove(const std::string& path) {
  return send(Poco::Net::HTTPRequest::HTTP_DELETE, path, "", {});
}

Poco::Net::HTTPRequest RpcClient::request_for(const std::string& method, const std::string& path,
                                              const std::string& content_type) const {
  Poco::Net::HTTPRequest request(method, path, Poco::Net::HTTPMessage::HTTP_1_1);
  if (!endpoint_.token.empty()) request.set("Authorization", "Bearer " + endpoint_.token);
  if (!content_type.empty()) request.setContentType(content_type);
  if (!project_.empty()) request.set("X-Fea-Project", project_);
  return request;
}

HttpReply RpcClient::send(const std::string& method, const std::string& path,
                          const std::string& content_type, std::string_view body, std::ostream* download) {
  Poco::Net::HTTPRequest request = request_for(method, path, content_type);
  // Only POST announces a length. GET and DELETE pass an empty body, so the write below sends
  // nothing for them.
  if (method == Poco::Net::HTTPRequest::HTTP_POST)
    request.setContentLength64(static_cast<Poco::Int64>(body.size()));
  try {
    std::ostream& out = session_->sendRequest(request);
    out.write(body.data(), static_cast<std::streamsize>(body.size()));
    Poco::Net::HTTPResponse response;
    return receive(response, download);
  } catch (const Poco::Exception& e) {
    // Resetting makes the next request open a fresh connection instead of reusing one left
    // mid-exchange.
    session_->reset();
    throw CannotConnect("cannot reach " + endpoint_.url + ": " + e.displayText());
  }
}

HttpReply RpcClient::receive(Poco::Net::HTTPResponse& response, std::ostream* download) {
  std::istream& in = session_->receiveResponse(response);
  HttpReply reply;
  reply.status = static_cast<int>(response.getStatus());
  reply.content_type = response.getContentType();
  reply.node = response.get("X-Fea-Node", "");
  // Only a 200 reply is streamed to `download`. Any other status is read into `body`, so that
  // call_failure can parse the server's error JSON.
  if (download && reply.status == 200) {
    const std::uint64_t received = Poco::StreamCopier::copyStream64(in, *download);
    // The body ends where the connection does: a reply cut short would
    // otherwise pass for a whole one.
    if (response.hasContentLength() && received != static_cast<std::uint64_t>(response.getContentLength64())) {
      // The rest of the body may still be in flight, so the connection cannot be reused.
      session_->reset();
      throw CannotConnect("the reply from " + endpoint_.url + " broke off after " + std::to_string(received) +
                          " of " + std::to_string(response.getContentLength64()) + " bytes");
    }
    return reply;
  }
  std::ostringstream content;
  Poco::StreamCopier::copyStream(in, content);
  reply.body = std::move(content).str();
  return reply;
}

std::string operation_path(const std::string& instance_id, const std::string& operation) {
  std::string escaped;
  // '/' is escaped here, so an id that contains a slash stays a single path segment: "a/b" becomes
  // "/rpc/a%2Fb/op". The operation itself is not escaped.
  Poco::URI::encode(instance_id, "/?#%", escaped);
  return "/rpc/" + escaped + "/" + operation;
}

}  // namespace feactl
