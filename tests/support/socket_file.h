// A Unix socket's file, the kind of non-regular file that opening a project
// must refuse rather than wait on.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace tessarin::test {

// Binds a socket at `path` and closes it: the file stays, with nothing behind it.
inline void make_socket_file(const std::filesystem::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(fd);
    if (bound != 0) throw std::system_error(error, std::generic_category(), "bind " + path.string());
}

}  // namespace tessarin::test
