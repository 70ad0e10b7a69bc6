// SIGINT and SIGTERM end the server. They are blocked in every thread and
// taken synchronously by the main thread, so that shutdown runs as ordinary
// code (stopping the transport, then the plug-in) instead of in a handler.
#pragma once

namespace qor::app::server {

// Must run before the first thread starts: threads inherit the signal mask,
// and a thread that does not block the signals would receive them instead.
void block_shutdown_signals();

// Returns the number of the shutdown signal once one arrives.
int wait_for_shutdown_signal();

}  // namespace qor::app::server
