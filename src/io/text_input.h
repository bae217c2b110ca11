// Reads a text file line by line. The data ends at the physical end or at the first byte 26,
// and NUL bytes vanish. A file with a CR anywhere in its data has DOS line ends: a line ends at
// CR LF, at a lone CR or at the end of the data; an LF stays in the line, and so does a CR that
// directly follows such an LF. A file without any CR in its data, as POSIX editors write it,
// has LF line ends: each LF ends a line. The file is read in large blocks, never a byte per
// system call.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/location.h"
#include "base/text.h"
#include "io/file_system.h"

namespace kelvanir {

constexpr std::size_t kDefaultReadBlock = 64 * 1024;

enum class LineEnds {
  crLf,  // a CR somewhere in the data: CR LF, or a lone CR, ends a line
  lf,    // no CR in the data: each LF ends a line
};

// A line that holds a searched text: the line, the place of the text's first occurrence in it,
// from 0, and the line's number, from 1.
struct FoundTextLine {
  Text line;
  std::size_t at = 0;
  std::int64_t number = 0;
  bool operator==(const FoundTextLine&) const = default;
};

class TextInput {
 public:
  static constexpr std::uint8_t kEndOfDataByte = 26;  // the data ends at the first of these

  // Read failures are raised at `readAt`; their causes name `path` and the line.
  TextInput(std::unique_ptr<File> file, std::string_view path, Location readAt,
            std::size_t blockSize = kDefaultReadBlock);
  TextInput(const TextInput&) = delete;
  TextInput& operator=(const TextInput&) = delete;
  // Moving hands the file over; assigning over an open input is never needed.
  TextInput(TextInput&&) = default;
  TextInput& operator=(TextInput&&) = delete;

  // The next line. Raises "Input past end of file" when no data is left, and "Out of string
  // space" when the line would grow beyond 32,767 bytes.
  Text readTextLine();
  // The same as a view, valid until the next read or close: a caller log is read line by line
  // whole, and a line that lies within the read block needs no copy.
  std::string_view readTextLineView();

  using FoundLine = FoundTextLine;
  // Reads every line to the end of the data, by the rules and with the failures of
  // readTextLine, and gives the last line that holds `pattern`; nothing when none does. A line
  // that lies within the read block is searched in place for its end and for the pattern at
  // once, and only the block's last match is copied: a busy board's caller log is hundreds of
  // thousands of lines, a third of them logons.
  std::optional<FoundLine> findLastLineWith(std::string_view pattern);
  // The first line that findLastLineWith read holding a LF, which only a file with CR LF line
  // ends keeps in a line, with the place of its first LF: a log appended to by a program that
  // ends its lines in LF alone. Nothing when no line did.
  const std::optional<FoundLine>& firstLineWithLf() const { return firstLineWithLf_; }

  // True exactly when no byte of data is left; consumes nothing.
  bool atEndOfText();

  // Starts the reading again at the first line of the same open file: from the read block
  // when it holds all of the data, as it does for a file shorter than a block, else by reading
  // the file again from its start. A file is read through once to find that it can be, and
  // then again to use its lines, without opening it twice.
  void rewind();

  // The line ends of this file. Deciding them may read ahead as far as the first CR or the end
  // of the data; read failures are raised at `readAt`.
  LineEnds lineEnds();

  void close();

 private:
  bool fill();
  // The next byte of data, consumed by nobody; false at the end of the data.
  bool peekData(std::uint8_t& byte) {
    if (position_ == end_) return peekSlowly(byte);
    byte = buffer_[position_];
    if (byte != kEndOfDataByte) return true;
    ended_ = true;
    return false;
  }
  bool peekSlowly(std::uint8_t& byte);
  // Moves past the lines from the read position on that end within the read block and hold
  // nothing special but their line end (CR LF, or LF in a file with LF line ends), keeping the
  // last of them that holds `pattern` in `last` as findLastLineWith gives it; stops at the first
  // other line. `pattern` is searchable in place.
  void findInPlainLines(std::string_view pattern, std::optional<FoundLine>& last,
                        std::int64_t& number);
  void findInPlainCrLfLines(std::string_view pattern, std::optional<FoundLine>& last,
                            std::int64_t& number);
  void chooseLineEnds();

  std::unique_ptr<File> file_;
  std::string path_;
  Location readAt_;
  std::int64_t linesRead_ = 0;  // the number of the line last read, from 1
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t bufferSize_;
  std::size_t position_ = 0;
  std::size_t end_ = 0;
  std::uint64_t fileOffset_ = 0;
  bool ended_ = false;
  bool lastBlockRead_ = false;
  std::optional<LineEnds> lineEnds_;
  Text line_;  // the line of the last view, when it had to be copied
  std::optional<FoundLine> firstLineWithLf_;
};

// "line 17", as a cause names the line of a text.
Text lineName(std::int64_t number);

// Opens `path` for reading; a missing file is "File not found", raised at `openAt`.
TextInput openTextInput(FileSystem& fs, std::string_view path, Location openAt, Location readAt);

}  // namespace kelvanir
