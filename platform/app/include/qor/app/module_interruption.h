// A process-wide request, from the host to the modules it loaded, to end what
// they are running. The host asks for it when it stops and calls are still
// running after their grace period; a module polls it from its long-running
// work (a database statement checks it every thousand steps) and fails
// that work as interrupted.
//
// The request is never withdrawn: the process is on its way out.
#pragma once

namespace qor::app {

void request_module_interruption();

bool module_interruption_requested();

}  // namespace qor::app
