// The floor a run is measured against: a process that only reads, once, the input bytes a run
// needs and writes as many bytes as the run's outputs, with nothing in between. Arguments:
//   r:PATH                  read the whole file
//   p:PATH:OFFSET:LENGTH    read LENGTH bytes at OFFSET
//   s:PATH                  take the file's length only
//   w:PATH:SIZE             create PATH and write SIZE bytes
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kBlock = 64 * 1024;

bool readRange(const std::string& path, off_t offset, long long length, std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  long long left = length;
  while (left != 0) {
    const std::size_t want =
        left < 0 ? kBlock : static_cast<std::size_t>(std::min<long long>(left, kBlock));
    const ssize_t n = ::pread(fd, buffer.data(), want, offset);
    if (n <= 0) break;
    offset += n;
    if (left > 0) left -= n;
  }
  ::close(fd);
  return true;
}

bool writeSize(const std::string& path, long long size, const std::vector<char>& buffer) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  while (size > 0) {
    const auto n =
        ::write(fd, buffer.data(), static_cast<std::size_t>(std::min<long long>(size, kBlock)));
    if (n <= 0) break;
    size -= n;
  }
  return ::close(fd) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char> buffer(kBlock, ' ');
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.size() < 3 || arg[1] != ':') return 2;
    std::string rest = arg.substr(2);
    bool ok = true;
    if (arg[0] == 'r') {
      ok = readRange(rest, 0, -1, buffer);
    } else if (arg[0] == 's') {
      struct stat info;
      ok = ::stat(rest.c_str(), &info) == 0;
    } else if (arg[0] == 'p' || arg[0] == 'w') {
      const std::size_t last = rest.rfind(':');
      if (last == std::string::npos) return 2;
      const long long number = std::atoll(rest.c_str() + last + 1);
      rest.resize(last);
      if (arg[0] == 'w') {
        ok = writeSize(rest, number, buffer);
      } else {
        const std::size_t middle = rest.rfind(':');
        if (middle == std::string::npos) return 2;
        const long long offset = std::atoll(rest.c_str() + middle + 1);
        rest.resize(middle);
        ok = readRange(rest, static_cast<off_t>(offset), number, buffer);
      }
    } else {
      return 2;
    }
    if (!ok) {
      std::fprintf(stderr, "baseline: cannot use %s\n", rest.c_str());
      return 1;
    }
  }
  return 0;
}
