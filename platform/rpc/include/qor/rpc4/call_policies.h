// Policies that generated service bases apply around an operation's hook,
// chosen in the schema with the method attribute [CallPolicy("<type>")]. A
// policy is a type with a static
//
//   template <typename Request, typename Reply, typename Hook>
//   static void call(Request& request, Reply& reply, const PeerInfo& peer, Hook hook);
//
// that must call hook(std::move(request), reply) at most once.
#pragma once

#include <utility>

#include "qor/rpc4/path_policy.h"
#include "qor/rpc4/peer_info.h"
#include "qor/rpc4/registry.h"

namespace qor::rpc4 {

// For an operation that opens a project by file name and answers with the id
// of the service that now serves it:
// - the name is resolved by the process's PathPolicy before the service sees
//   it (Forbidden when it points outside the projects folder, Unprocessable
//   when it names a folder, a device or a broken link), so no remote caller
//   can make the service open an arbitrary file or wait on one that is not a
//   file;
// - the returned service is activated only once the hook has returned, so a
//   service whose construction is still running or has failed is never called.
// Request needs a text field `filename`, Reply a text field `instance_id`.
struct OpenProjectPolicy {
    template <typename Request, typename Reply, typename Hook>
    static void call(Request& request, Reply& reply, const PeerInfo&, Hook hook) {
        request.filename = resolve_project_path(request.filename);
        hook(std::move(request), reply);
        Registry::global().activate(reply.instance_id);
    }
};

}  // namespace qor::rpc4
