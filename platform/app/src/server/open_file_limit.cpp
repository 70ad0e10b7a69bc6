/*
 * Raises the soft RLIMIT_NOFILE limit toward `needed` within the hard limit, then decides from the
 * limit it ends up holding. An unlimited soft limit counts as enough, and a shortfall becomes the
 * operator warning.
 */
#include "open_file_limit.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qor::app::server {

std::optional<std::string> raise_open_file_limit(std::uint64_t needed) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
    return "cannot read the open file limit: " + std::string(std::strerror(errno));
  if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < needed) {
    // With a finite hard limit the request is capped there. For example, needed 5000 against hard
    // 4096 asks for 4096 and then still warns.
    const rlim_t wanted = limit.rlim_max == RLIM_INFINITY ? needed : std::min<rlim_t>(needed, limit.rlim_max);
    rlimit raised = limit;
    raised.rlim_cur = wanted;
    // If setrlimit fails, `limit` keeps the old values, so the check below reports the soft limit
    // that is really in force.
    if (setrlimit(RLIMIT_NOFILE, &raised) == 0) limit = raised;
  }
  if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= needed) return std::nullopt;
  return "open file limit is " + std::to_string(limit.rlim_cur) + " (hard limit " +
         std::to_string(limit.rlim_max) + "), below the " + std::to_string(needed) +
         " that the connection limit and open projects need; connections beyond it wait";
}

}  // namespace qor::app::server
