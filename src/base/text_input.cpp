// The text-line rule over a block-buffered file.
#include "base/text_input.h"

#include <array>

#include "base/files.h"
#include "base/run_error.h"

namespace kelvanir {
namespace {

// Reads a file block by block and hands out its text line by line. fill loads the next block,
// peekData shows the next byte without taking it, and readTextLine moves position_ through the
// buffer, so one line may span several blocks. Byte 26 or a read of 0 bytes ends the text for
// good, whatever follows in the file. A line ends at a CR, with the LF after it if there is one;
// an LF by itself becomes part of the line.
constexpr std::uint8_t kNul = 0;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kEndOfData = 26;

constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> special{};
  special[kNul] = special[kLf] = special[kCr] = special[kEndOfData] = true;
  return special;
}();

}  // namespace

// A block size of 0 becomes 1, because a read into an empty buffer gives 0 bytes and would look
// like the end of the file.
TextInput::TextInput(std::unique_ptr<File> file, Location readAt, std::size_t blockSize)
    : file_(std::move(file)), readAt_(readAt), buffer_(blockSize == 0 ? 1 : blockSize) {}

bool TextInput::fill() {
  if (ended_) return false;
  const auto read = file_->readAt(fileOffset_, buffer_);
  raiseIfFailed(read.failure, readAt_);
  fileOffset_ += read.value;
  position_ = 0;
  end_ = read.value;
  if (end_ == 0) ended_ = true;
  return end_ > 0;
}

bool TextInput::peekData(std::uint8_t& byte) {
  if (position_ == end_ && !fill()) return false;
  byte = buffer_[position_];
  // position_ stays on this byte, so later calls meet it again and keep returning false.
  if (byte == kEndOfData) {
    ended_ = true;
    return false;
  }
  return true;
}

bool TextInput::atEndOfText() {
  std::uint8_t byte;
  return !peekData(byte);
}

Text TextInput::readTextLine() {
  std::uint8_t byte;
  if (!peekData(byte)) throw RunError(ErrorKind::inputPastEndOfFile, readAt_);
  Text line;
  bool afterLineLf = false;  // the previous byte of the file is an LF appended to this line
  const auto append = [&](const std::uint8_t* bytes, std::size_t count) {
    // Tested before the bytes are added, so a line of exactly 32,767 bytes passes and one more
    // byte ends the run.
    if (static_cast<std::int64_t>(line.size() + count) > kMaxTextLength) {
      throw RunError(ErrorKind::outOfStringSpace, readAt_);
    }
    line.append(reinterpret_cast<const char*>(bytes), count);
  };
  while (peekData(byte)) {
    if (!kSpecialBytes[byte]) {
      // Ordinary bytes are copied as one run. The run stops at the end of the block at the latest,
      // and the outer loop goes on in the next block.
      std::size_t runEnd = position_ + 1;
      while (runEnd < end_ && !kSpecialBytes[buffer_[runEnd]]) ++runEnd;
      append(&buffer_[position_], runEnd - position_);
      position_ = runEnd;
      afterLineLf = false;
      continue;
    }
    ++position_;
    if (byte == kNul) {
      // The NUL is dropped but still parts an LF from a CR: after LF, NUL, CR the CR ends the
      // line.
      afterLineLf = false;
    } else if (byte == kLf) {
      append(&byte, 1);
      afterLineLf = true;
    } else if (afterLineLf) {  // a CR right after this line's LF
      // The CR is kept as data here: the bytes A LF CR B CR LF give one line of A, LF, CR, B.
      append(&byte, 1);
      afterLineLf = false;
    } else {  // the CR that ends the line takes a following LF with it
      // peekData loads the next block when needed, so a CR that is the last byte of a block still
      // takes its LF along.
      if (peekData(byte) && byte == kLf) ++position_;
      return line;
    }
  }
  return line;
}

void TextInput::close() {
  if (file_) {
    file_->close();
    file_.reset();
  }
}

TextInput openTextInput(FileSystem& fs, std::string_view path, Location openAt, Location readAt) {
  return TextInput(openFile(fs, path, OpenWay::textInput, openAt), readAt);
}

}  // namespace kelvanir
