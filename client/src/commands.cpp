/*
 * Implements feactl's subcommands over an RpcClient. Typed calls to the project manager open and
 * list projects. list_operations reads the server's JSON listing at /rpc, and call_operation sends
 * raw JSON to any instance. Service names are turned into instance ids, and non-200 replies become
 * CallFailed, carrying the server's error text when the body holds it.
 */
#include "commands.h"

#include <Poco/Exception.h>
#include <Poco/JSON/Array.h>
#include <Poco/JSON/Object.h>
#include <Poco/JSON/Parser.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "call_errors.h"
#include "project_manager_types.h"
#include "project_service_services.h"
#include "typed_call.h"

namespace feactl {
namespace {

namespace fea = tessarin::model::fea;

bool all_digits(const std::string& text) {
  // An empty string counts as not all digits, so instance_id_of passes "" through unchanged.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

void expect_ok(const HttpReply& reply) {
  // Without a JSON body holding "error", the message stays "HTTP status N". Parse or lookup
  // failures are swallowed so the status is still reported. A missing "type" leaves it empty.
  if (reply.status == 200) return;
  std::string text = "HTTP status " + std::to_string(reply.status);
  std::string type;
  try {
    Poco::JSON::Parser parser;
    const auto object = parser.parse(reply.body).extract<Poco::JSON::Object::Ptr>();
    text = object->getValue<std::string>("error");
    type = object->optValue<std::string>("type", "");
  } catch (const Poco::Exception&) {
  }
  throw CallFailed(reply.status, type, text);
}

}  // namespace

std::string instance_id_of(const std::string& service) {
  if (service == "manager") return fea::ProjectManager_Metadata::GlobalInstanceID;
  // "3" becomes the Project service's global instance id followed by ":3".
  if (all_digits(service)) return fea::Project_Metadata::GlobalInstanceID + ":" + service;
  return service;
}

std::string request_text(const std::string& argument, std::istream& standard_input) {
  if (argument == "-") return {std::istreambuf_iterator<char>(standard_input), {}};
  if (argument.starts_with("@")) {
    // Binary mode passes the file's bytes through unchanged.
    std::ifstream file(argument.substr(1), std::ios::binary);
    if (!file) throw UsageError("cannot read request file \"" + argument.substr(1) + "\"");
    return {std::istreambuf_iterator<char>(file), {}};
  }
  return argument;
}

void open_project(RpcClient& client, const std::string& file, std::ostream& out) {
  tessarin::model::OpenProjectRequest request;
  request.filename = file;
  // The file is set on the client before the open request is sent.
  client.set_project(file);
  out << call<tessarin::model::OpenProjectResponse>(client, fea::ProjectManager_Metadata::GlobalInstanceID,
                                                     "open", request)
             .instance_id
      << '\n';
}

void list_projects(RpcClient& client, std::ostream& out) {
  const auto list = call<tessarin::model::ProjectList>(client, fea::ProjectManager_Metadata::GlobalInstanceID,
                                                       "list_", tessarin::model::ListProjectRequest{});
  for (const auto& project : list.projects) out << project.instance_id << '\t' << project.filename << '\n';
}

void list_operations(RpcClient& client, std::ostream& out) {
  const HttpReply reply = client.get("/rpc");
  expect_ok(reply);
  Poco::JSON::Parser parser;
  const auto listing = parser.parse(reply.body).extract<Poco::JSON::Object::Ptr>();
  const auto services = listing->getArray("services");
  // A missing "services" array makes the null check stop the loop, so nothing is printed.
  for (std::size_t i = 0; services && i < services->size(); ++i) {
    const auto service = services->getObject(static_cast<unsigned>(i));
    // getValue throws if an entry lacks a listed key, which aborts the listing part-way.
    out << service->getValue<std::string>("id") << "  (" << service->getValue<std::string>("service") << ")\n";
    const auto operations = service->getArray("operations");
    for (std::size_t j = 0; operations && j < operations->size(); ++j) {
      const auto op = operations->getObject(static_cast<unsigned>(j));
      out << "  " << op->getValue<std::string>("name") << '(' << op->getValue<std::string>("request")
          << ") -> " << op->getValue<std::string>("reply") << '\n';
    }
  }
}

void call_operation(RpcClient& client, const std::string& service, const std::string& operation,
                    const std::string& request_json, std::ostream& out) {
  // The request JSON is sent as given, and the reply text is printed unchanged.
  out << client.call(instance_id_of(service), operation, "application/json", request_json) << '\n';
}

}  // namespace feactl
