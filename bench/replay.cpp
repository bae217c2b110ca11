// Replays a run's terminal writes and does nothing else: the file named by the one argument
// holds records of a 4-byte little-endian length and that many bytes, and each record is
// written to standard output with write(2), whole, as the program wrote it. The whole file is
// read before the first write.
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kelvanir_replay WRITES\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
  std::vector<std::string_view> writes;
  for (std::size_t at = 0; at + 4 <= file.size();) {
    std::uint32_t length = 0;
    for (int i = 3; i >= 0; --i) length = (length << 8) | static_cast<unsigned char>(file[at + i]);
    at += 4;
    if (length > file.size() - at) return 1;
    writes.emplace_back(file.data() + at, length);
    at += length;
  }
  for (std::string_view bytes : writes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return 1;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }
  return 0;
}
