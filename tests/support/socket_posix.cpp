/*
 * Makes a socket entry using gtest assertions, which on failure return from the function but do
 * not stop its caller.
 */
#include "support/socket_posix.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace kelvanir::testing {

void makeSocket(const std::filesystem::path& path) {
  const std::string name = path.string();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, so the zeroed array keeps a closing NUL.
  ASSERT_LT(name.size(), sizeof address.sun_path) << name;
  name.copy(address.sun_path, name.size());
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  const int bound = ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::close(s);
  ASSERT_EQ(bound, 0) << name;
}

}  // namespace kelvanir::testing
