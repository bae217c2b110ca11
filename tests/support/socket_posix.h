// A UNIX socket made as a directory entry, for the cases where a file that a run opens is a
// socket.
#pragma once

#include <filesystem>

namespace kelvanir::testing {

// Binds a socket to `path` (which must not exist) and closes it, leaving the entry behind; fails
// the test when the path is too long for a socket or the bind is refused.
void makeSocket(const std::filesystem::path& path);

}  // namespace kelvanir::testing
