// The text-line rule over a block-buffered file.
#include "io/text_input.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#include "base/fast_search.h"
#include "base/numbers.h"
#include "base/run_error.h"
#include "io/files.h"

namespace kelvanir {
namespace {

constexpr std::uint8_t kNul = 0;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kEndOfData = TextInput::kEndOfDataByte;

constexpr std::array<bool, 256> kSpecialBytes = [] {
  std::array<bool, 256> special{};
  special[kNul] = special[kLf] = special[kCr] = special[kEndOfData] = true;
  return special;
}();

// The first special byte at or after `from`, or `end`. Every special byte is below 32, and the
// caller log of a busy board is megabytes of lines with no such byte but the line end.
std::size_t nextSpecial(const std::uint8_t* data, std::size_t from, std::size_t end) {
  const std::span<const std::uint8_t> block(data, end);
  from = findControlByte(block, from);
  while (from < end && !kSpecialBytes[data[from]]) from = findControlByte(block, from + 1);
  return from;
}

// Whether a text searched for can be searched for in the read block as it stands: two bytes or
// more (the sift compares the first and the last), and no special byte, which the data of a
// line read in place never holds.
bool searchableInPlace(std::string_view pattern) {
  return pattern.size() >= 2 && std::none_of(pattern.begin(), pattern.end(), [](char c) {
           return kSpecialBytes[static_cast<std::uint8_t>(c)];
         });
}

// The first CR or byte 26 in `bytes`, or nothing.
const std::uint8_t* firstCrOrEnd(std::span<const std::uint8_t> bytes) {
  const auto* cr = static_cast<const std::uint8_t*>(std::memchr(bytes.data(), kCr, bytes.size()));
  const std::size_t before = cr == nullptr ? bytes.size() : cr - bytes.data();
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(bytes.data(), kEndOfData, before));
  return end != nullptr ? end : cr;
}

}  // namespace

Text lineName(std::int64_t number) { return "line " + decimalText(number); }

TextInput::TextInput(std::unique_ptr<File> file, std::string_view path, Location readAt,
                     std::size_t blockSize)
    : file_(std::move(file)),
      path_(path),
      readAt_(readAt),
      // Not cleared: only the bytes a read has put there are ever looked at.
      buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(blockSize == 0 ? 1 : blockSize)),
      bufferSize_(blockSize == 0 ? 1 : blockSize) {}

// A block read short is the file's last: a file reads fewer bytes than asked only at its end.
bool TextInput::fill() {
  if (ended_ || lastBlockRead_) {
    ended_ = true;
    return false;
  }
  const auto read = file_->readAt(fileOffset_, std::span(buffer_.get(), bufferSize_));
  raiseIfFailed(read.failure, FileStep::read, path_, readAt_);
  fileOffset_ += read.value;
  position_ = 0;
  end_ = read.value;
  lastBlockRead_ = end_ < bufferSize_;
  if (end_ == 0) ended_ = true;
  return end_ > 0;
}

// The line ends are known once the data shows a CR or ends. The first block stays in the buffer
// for the reading; a file without a CR in its first block is searched on with a block of its own.
void TextInput::chooseLineEnds() {
  if (position_ == end_) fill();
  const std::span<const std::uint8_t> first(buffer_.get() + position_, end_ - position_);
  if (const auto* found = firstCrOrEnd(first)) {
    lineEnds_ = *found == kCr ? LineEnds::crLf : LineEnds::lf;
    return;
  }
  lineEnds_ = LineEnds::lf;
  if (ended_ || lastBlockRead_) return;
  std::vector<std::uint8_t> ahead(bufferSize_);
  for (std::uint64_t offset = fileOffset_;;) {
    const auto read = file_->readAt(offset, ahead);
    raiseIfFailed(read.failure, FileStep::read, path_, readAt_);
    if (const auto* found = firstCrOrEnd(std::span(ahead.data(), read.value))) {
      if (*found == kCr) lineEnds_ = LineEnds::crLf;
      return;
    }
    if (read.value < ahead.size()) return;
    offset += read.value;
  }
}

LineEnds TextInput::lineEnds() {
  if (!lineEnds_) chooseLineEnds();
  return *lineEnds_;
}

bool TextInput::peekSlowly(std::uint8_t& byte) {
  if (!lineEnds_) chooseLineEnds();
  if (position_ == end_ && !fill()) return false;
  return peekData(byte);
}

bool TextInput::atEndOfText() {
  std::uint8_t byte;
  return !peekData(byte);
}

void TextInput::rewind() {
  // One block was read, from the file's start, and the data ended within it.
  const bool wholeInBlock = ended_ && fileOffset_ == end_;
  linesRead_ = 0;
  ended_ = false;
  line_.clear();
  position_ = 0;
  if (wholeInBlock) return;
  fileOffset_ = 0;
  end_ = 0;
  lastBlockRead_ = false;
}

Text TextInput::readTextLine() { return Text(readTextLineView()); }

// The text-line rule. The line is line_ followed by the bytes of the read block from `start` to
// the read position; bytes move into line_ only where a NUL drops out of the line or the block
// ends within it, so a line that lies in the block is returned in place.
std::string_view TextInput::readTextLineView() {
  std::uint8_t byte;
  if (!peekData(byte)) {
    throw RunError(ErrorKind::inputPastEndOfFile, readAt_,
                   contentCause(path_, lineName(linesRead_ + 1), "the file ends before this line"));
  }
  ++linesRead_;
  line_.clear();
  std::size_t start = position_;
  bool afterLineLf = false;  // the previous byte of the file is an LF appended to this line
  const auto take = [&](std::size_t count) {
    if (static_cast<std::int64_t>(line_.size() + (position_ - start) + count) > kMaxTextLength) {
      throw RunError(
          ErrorKind::outOfStringSpace, readAt_,
          contentCause(path_, lineName(linesRead_), "the line is longer than 32,767 bytes"));
    }
    position_ += count;
  };
  const auto keep = [&] {
    line_.append(reinterpret_cast<const char*>(&buffer_[start]), position_ - start);
    start = position_;
  };
  const auto line = [&]() -> std::string_view {
    if (line_.empty()) return {reinterpret_cast<const char*>(&buffer_[start]), position_ - start};
    keep();
    return line_;
  };
  for (;;) {
    const std::size_t runEnd = nextSpecial(buffer_.get(), position_, end_);
    if (runEnd != position_) {
      take(runEnd - position_);
      afterLineLf = false;
    }
    if (position_ == end_) {  // the next block, if any, goes on with the line
      keep();
      const bool more = peekData(byte);
      start = position_;
      if (!more) return line();
      continue;
    }
    byte = buffer_[position_];
    if (byte == kEndOfData) {
      ended_ = true;
      return line();
    }
    if (byte == kNul) {
      keep();
      start = ++position_;
      afterLineLf = false;
    } else if (byte == kLf) {
      if (*lineEnds_ == LineEnds::lf) {
        const std::string_view ended = line();
        ++position_;
        return ended;
      }
      take(1);
      afterLineLf = true;
    } else if (afterLineLf) {  // a CR right after this line's LF
      take(1);
      afterLineLf = false;
    } else {  // the CR that ends the line takes a following LF with it
      // Looking for the LF may read the next block over this one.
      if (position_ + 1 == end_) keep();
      const std::string_view ended = line();
      ++position_;
      if (peekData(byte) && byte == kLf) ++position_;
      return ended;
    }
  }
}

std::optional<TextInput::FoundLine> TextInput::findLastLineWith(std::string_view pattern) {
  const bool inPlace = searchableInPlace(pattern);
  std::optional<FoundLine> last;
  std::int64_t number = 0;
  while (!atEndOfText()) {
    if (inPlace) {
      findInPlainLines(pattern, last, number);
      if (atEndOfText()) return last;
    }
    // A line with more in it than its line end, or one that the read block cuts.
    linesRead_ = number;
    const std::string_view line = readTextLineView();
    ++number;
    const std::int64_t p = findText(line, pattern);
    if (p > 0) last = FoundLine{Text(line), static_cast<std::size_t>(p - 1), number};
    // A LF is special in a file with CR LF line ends: only the rule takes a line that holds one.
    if (const std::size_t lf = line.find('\n'); lf != std::string_view::npos && !firstLineWithLf_) {
      firstLineWithLf_ = FoundLine{Text(line), lf, number};
    }
  }
  return last;
}

// The caller log's fast path: the block is sifted once for control bytes and for the places
// where the pattern may stand, and only those are looked at, about two line-end bytes and a
// few places a line. It takes the lines whose only special bytes are their line end (CR LF, or
// LF in a file with LF line ends), which the text-line rule gives as they stand, and leaves
// every other line to the rule. Of the lines it takes, only the last that holds the pattern is
// copied, once the block's lines are done.
void TextInput::findInPlainLines(std::string_view pattern, std::optional<FoundLine>& last,
                                 std::int64_t& number) {
  if (*lineEnds_ == LineEnds::crLf) return findInPlainCrLfLines(pattern, last, number);
  const std::uint8_t* data = buffer_.get();
  const PatternSift sift(pattern);
  std::size_t lineStart = position_;
  std::size_t match = std::string_view::npos;  // in the line from lineStart
  // The block's last line that holds the pattern: its start, end, match and number.
  std::size_t foundStart = 0;
  std::size_t foundEnd = 0;
  std::size_t foundMatch = std::string_view::npos;
  std::int64_t foundNumber = 0;
  const auto keepFound = [&] {
    if (foundMatch == std::string_view::npos) return;
    if (!last) last.emplace();
    last->line.assign(reinterpret_cast<const char*>(data + foundStart), foundEnd - foundStart);
    last->at = foundMatch - foundStart;
    last->number = foundNumber;
  };
  // A group is taken while the block holds the pattern's length past its last place.
  for (std::size_t from = position_; end_ - from >= kSiftWidth - 1 + sift.size();
       from += kSiftWidth) {
    const unsigned controls = siftControls(data + from);
    const unsigned candidates = sift.candidates(data + from);
    for (unsigned events = controls | candidates; events != 0; events &= events - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(events));
      const std::size_t at = from + bit;
      if (((controls >> bit) & 1) != 0 && kSpecialBytes[data[at]]) {
        if (data[at] != kLf || at - lineStart > static_cast<std::size_t>(kMaxTextLength)) {
          position_ = lineStart;  // the rule decides this line
          keepFound();
          return;
        }
        ++number;
        if (match != std::string_view::npos) {
          foundStart = lineStart;
          foundEnd = at;
          foundMatch = match;
          foundNumber = number;
        }
        lineStart = at + 1;
        match = std::string_view::npos;
      } else if (((candidates >> bit) & 1) != 0 && match == std::string_view::npos &&
                 sift.standsAt(data + at)) {
        match = at;
      }
    }
  }
  position_ = lineStart;
  keepFound();
}

// The same for CR LF line ends, in two passes over the block: the line ends are checked a group
// at a time, without looking at each (every control byte of the group a CR with its LF right
// after it, and no line longer than the limit), and then the pattern is looked for from the
// end of the lines taken backwards, where a busy board's log has a logon every few lines.
void TextInput::findInPlainCrLfLines(std::string_view pattern, std::optional<FoundLine>& last,
                                     std::int64_t& number) {
  const std::uint8_t* data = buffer_.get();
  const std::size_t start = position_;
  const CrLfLines plain =
      scanCrLfLines(data, start, end_, static_cast<std::size_t>(kMaxTextLength));
  const std::size_t lineStart = plain.end;
  const std::int64_t lines = plain.count;
  position_ = lineStart;
  // The lines from `start` to lineStart, each ended by CR LF, hold no special byte, and the
  // pattern none either: where it stands last, it stands in the last line that holds it.
  const PatternSift sift(pattern);
  const std::size_t place = sift.findLast(data, start, lineStart);
  if (place == std::string_view::npos) {
    number += lines;
    return;
  }
  std::size_t begin = place;
  while (begin > start && data[begin - 1] != kLf) --begin;
  const auto* cr =
      static_cast<const std::uint8_t*>(std::memchr(data + place, kCr, lineStart - place));
  const auto lineEnd = static_cast<std::size_t>(cr - data);
  std::int64_t after = 0;  // lines after it
  for (const std::uint8_t* next = cr + 2; next < data + lineStart; ++after) {
    next = static_cast<const std::uint8_t*>(std::memchr(next, kCr, data + lineStart - next)) + 2;
  }
  const std::string_view line(reinterpret_cast<const char*>(data + begin), lineEnd - begin);
  if (!last) last.emplace();
  last->line.assign(line);
  last->at = searchBytes(line, pattern);
  number += lines;
  last->number = number - after;
}

void TextInput::close() { closeAfterReading(file_); }

TextInput openTextInput(FileSystem& fs, std::string_view path, Location openAt, Location readAt) {
  return TextInput(openFile(fs, path, OpenWay::textInput, openAt), path, readAt);
}

}  // namespace kelvanir
