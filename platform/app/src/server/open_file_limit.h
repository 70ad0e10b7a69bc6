// Every connection and every open project holds a file descriptor, and the
// usual soft limit of 1024 would stop the server from accepting well below
// its connection cap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace qor::app::server {

// Raises the soft limit of open files toward the hard limit until `needed`
// descriptors fit. Returns what to warn the operator of when they do not fit
// (naming both figures), nothing when they do.
std::optional<std::string> raise_open_file_limit(std::uint64_t needed);

}  // namespace qor::app::server
