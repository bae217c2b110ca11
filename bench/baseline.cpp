// The floors a run is measured against: a process that only reads, once, the input bytes a run
// needs and writes as many bytes as the run's outputs, with nothing in between; and, with the
// arguments `c` and `m` as well, one that also does the file work the run is asked to repeat:
// the open, two-byte read and close of USERS.SUP per supplement check, and the three sort
// commands' rename, rewrite and delete per network. Arguments, done in order:
//   r:PATH                  read the whole file
//   p:PATH:OFFSET:LENGTH    read LENGTH bytes at OFFSET
//   s:PATH                  take the file's length only
//   w:PATH:SIZE             create PATH and write SIZE bytes
//   c:PATH:OFFSET:COUNT     COUNT times: open PATH, read two bytes at OFFSET + 10 x i, close
//   m:LIST:BACKUP           rename LIST to BACKUP, read BACKUP whole, write its bytes to LIST
//                           created anew, delete BACKUP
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

bool checkRepeatedly(const std::string& path, off_t offset, long long count) {
  char flag[2];
  for (long long i = 0; i < count; ++i) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return false;
    const ssize_t n = ::pread(fd, flag, sizeof flag, offset + 10 * i);
    ::close(fd);
    if (n < 0) return false;
  }
  return true;
}

bool rewriteThroughBackup(const std::string& list, const std::string& backup,
                          std::vector<char>& buffer) {
  if (::rename(list.c_str(), backup.c_str()) != 0) return false;
  const int in = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  std::vector<char> bytes;
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n <= 0) break;
    bytes.insert(bytes.end(), buffer.data(), buffer.data() + n);
  }
  ::close(in);
  const int out = ::open(list.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return false;
  const bool written =
      ::write(out, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  return ::close(out) == 0 && written && ::unlink(backup.c_str()) == 0;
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
    } else if (arg[0] == 'm') {
      const std::size_t colon = rest.find(':');
      if (colon == std::string::npos) return 2;
      ok = rewriteThroughBackup(rest.substr(0, colon), rest.substr(colon + 1), buffer);
    } else if (arg[0] == 'p' || arg[0] == 'w' || arg[0] == 'c') {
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
        ok = arg[0] == 'c' ? checkRepeatedly(rest, static_cast<off_t>(offset), number)
                           : readRange(rest, static_cast<off_t>(offset), number, buffer);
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
