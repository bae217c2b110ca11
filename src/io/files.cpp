// Checking and opening paths.
#include "io/files.h"

namespace kelvanir {

bool isBadFileName(std::string_view path) {
  for (std::size_t i = 0; i < path.size(); ++i) {
    const auto c = static_cast<unsigned char>(path[i]);
    if (c < 32) return true;
    switch (c) {
      case '"':
      case '+':
      case ',':
      case ';':
      case '<':
      case '=':
      case '>':
      case '[':
      case ']':
      case '|':
      case '*':
      case '?':
        return true;
      case ':': {
        const bool afterDriveLetter =
            i == 1 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
        if (!afterDriveLetter) return true;
        break;
      }
      default:
        break;
    }
  }
  return false;
}

void closeAfterReading(std::unique_ptr<File>& file) {
  if (!file) return;
  (void)file->close();  // only read from: nothing to lose
  file.reset();
}

std::unique_ptr<File> openFile(FileSystem& fs, std::string_view path, OpenWay way, Location at) {
  if (isBadFileName(path)) throw RunError(ErrorKind::badFileName, at);
  auto opened = fs.open(path, way);
  raiseIfFailed(opened.failure, at);
  return std::move(opened.value);
}

}  // namespace kelvanir
