// Reads a text file line by line by the text-line rule: a line ends at CR LF, at a lone CR or
// at the end of the data; NUL bytes vanish; an LF stays in the line, and so does a CR that
// directly follows such an LF. The data ends at the physical end or at the first byte 26.
// The file is read in large blocks, never a byte per system call.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "base/location.h"
#include "base/text.h"
#include "io/file_system.h"

namespace kelvanir {

constexpr std::size_t kDefaultReadBlock = 64 * 1024;

class TextInput {
 public:
  // Read failures are raised at `readAt`.
  TextInput(std::unique_ptr<File> file, Location readAt, std::size_t blockSize = kDefaultReadBlock);

  // The next line. Raises "Input past end of file" when no data is left, and "Out of string
  // space" when the line would grow beyond 32,767 bytes.
  Text readTextLine();
  // The same into `line`, whose storage is reused: a caller log is read line by line whole.
  // On a failure `line` holds nothing useful.
  void readTextLine(Text& line);

  // True exactly when no byte of data is left; consumes nothing.
  bool atEndOfText();

  void close();

 private:
  bool fill();
  bool peekData(std::uint8_t& byte);

  std::unique_ptr<File> file_;
  Location readAt_;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::uint64_t fileOffset_ = 0;
  bool ended_ = false;
};

// Opens `path` for reading; a missing file is "File not found", raised at `openAt`.
TextInput openTextInput(FileSystem& fs, std::string_view path, Location openAt, Location readAt);

}  // namespace kelvanir
