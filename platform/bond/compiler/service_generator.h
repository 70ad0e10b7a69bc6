// Writes NAME_services.h and NAME_services.cpp for the services of one schema
// file: per service a base class that the RPC runtime (qor::rpc4) calls.
//
// For `service Project_Service` in namespace a.b the output holds:
//
//   struct Project_Metadata { static const std::string GlobalInstanceID; };
//       "a.b.Project_Service". The struct is named after the service with a
//       trailing "_Service" dropped ("Solver" gives "Solver_Metadata"), so
//       the id constant reads as the name of what is served.
//   const qor::rpc4::ServiceDescriptor& Project_Service_descriptor();
//       The operation table, in declaration order: the qualified schema names
//       of request and reply, and a handler that decodes the request, calls
//       the library form and encodes the reply (qor/rpc4/bond_dispatch.h).
//   class Project_Service
//       Its constructor registers the object under the given id (inactive,
//       see qor::rpc4::Registry), its destructor removes it; the destructor is
//       protected and not virtual, so the owner deletes through the final type.
//       Per method, in declaration order, two virtual members: the hook
//       `op(Request, Reply&)`, pure, and the library form
//       `op(Request, Reply&, const qor::rpc4::PeerInfo&)`, which calls the hook.
//       A method without result (an event) has no reply parameter; one
//       without parameter has no request parameter.
//
// A method attribute [CallPolicy("ns::Type")] makes the library form call
// `ns::Type::call(request, reply, peer, hook)` instead of the hook directly,
// so that the runtime can wrap one operation (check its request, act on its
// reply) without the compiler knowing operations by name. Policy types belong
// to the runtime and are declared in <qor/rpc4/call_policies.h>.
#pragma once

#include <string>

#include "ast.h"
#include "cpp_types.h"

namespace bondc {

extern const char* const kCallPolicyAttribute;

bool declares_services(const SchemaFile& file);

// "dir/name.bond" -> "name_services.h" and "name_services.cpp"
std::string services_header_name(const std::string& schema_path);
std::string services_source_name(const std::string& schema_path);

// `file` must have been resolved without problems.
std::string generate_services_header(const SchemaFile& file, const AliasOverrides& overrides);
std::string generate_services_source(const SchemaFile& file, const AliasOverrides& overrides);

}  // namespace bondc
