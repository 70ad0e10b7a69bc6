#include "shutdown_signal.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <system_error>

namespace qor::app::server {
namespace {

sigset_t shutdown_signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void block_shutdown_signals() {
  const sigset_t set = shutdown_signals();
  if (const int rc = pthread_sigmask(SIG_BLOCK, &set, nullptr); rc != 0)
    throw std::system_error(rc, std::generic_category(), "pthread_sigmask");
  // A client that hangs up mid-reply must cost a failed write, not the process.
  signal(SIGPIPE, SIG_IGN);
}

int wait_for_shutdown_signal() {
  const sigset_t set = shutdown_signals();
  int received = 0;
  while (const int rc = sigwait(&set, &received)) {
    if (rc != EINTR) throw std::system_error(rc, std::generic_category(), "sigwait");
  }
  return received;
}

}  // namespace qor::app::server
