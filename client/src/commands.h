// The subcommands of feactl. Each writes its result to `out` and reports
// failures by throwing CallFailed, CannotConnect or UsageError.
#pragma once

#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "rpc_client.h"

namespace feactl {

class UsageError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// "manager" names the project manager, a plain number N the project with
// index N; anything else is taken as a full instance id.
std::string instance_id_of(const std::string& service);

// The request text of `call`: literal JSON, "@FILE" for a file's content or
// "-" for standard input.
std::string request_text(const std::string& argument, std::istream& standard_input);

void open_project(RpcClient& client, const std::string& file, std::ostream& out);
void list_projects(RpcClient& client, std::ostream& out);
void list_operations(RpcClient& client, std::ostream& out);
void call_operation(RpcClient& client, const std::string& service, const std::string& operation,
                    const std::string& request_json, std::ostream& out);

}  // namespace feactl
