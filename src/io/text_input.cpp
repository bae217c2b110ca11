// The text-line rule over a block-buffered file.
#include "io/text_input.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The first special byte at or after `from`, or `end`. Every special byte is below 32, so the
// bytes are sifted for those below 32, sixteen (or eight) at a time, and only those are looked
// at; the caller log of a busy board is megabytes of lines with no such byte but the line end.
std::size_t nextSpecial(const std::uint8_t* data, std::size_t from, std::size_t end) {
#if defined(__SSE2__)
  const __m128i highestControl = _mm_set1_epi8(31);
  while (end - from >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    // A byte is at most 31 exactly when the smaller of it and 31 is itself.
    auto controls = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highestControl), bytes)));
    for (; controls != 0; controls &= controls - 1) {
      const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(controls));
      if (kSpecialBytes[data[at]]) return at;
    }
    from += 16;
  }
#else
  constexpr std::uint64_t kThirtyTwos = 0x2020202020202020ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  while (end - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, data + from, sizeof word);
    // Nonzero exactly when some byte of the word is below 32.
    if (((word - kThirtyTwos) & ~word & kHighs) != 0) {
      for (std::size_t at = from; at < from + 8; ++at) {
        if (kSpecialBytes[data[at]]) return at;
      }
    }
    from += 8;
  }
#endif
  while (from < end && !kSpecialBytes[data[from]]) ++from;
  return from;
}

// Whether a text searched for can be searched for in the read block as it stands: two bytes or
// more (the first and the last are compared first), and no special byte, which the data of a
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

Text TextInput::readTextLine() {
  Text line;
  readTextLine(line);
  return line;
}

std::string_view TextInput::readTextLineView() {
  // A line that ends within the block, at a line end or at byte 26, with no NUL in it.
  if (position_ < end_) {
    const std::size_t runEnd = nextSpecial(buffer_.get(), position_, end_);
    if (runEnd < end_ && runEnd - position_ <= static_cast<std::size_t>(kMaxTextLength)) {
      const std::string_view line(reinterpret_cast<const char*>(&buffer_[position_]),
                                  runEnd - position_);
      const std::uint8_t byte = buffer_[runEnd];
      if (byte == kEndOfData && runEnd != position_) {
        position_ = runEnd;
        ended_ = true;
        ++linesRead_;
        return line;
      }
      const bool lfEnds = *lineEnds_ == LineEnds::lf;
      if (byte == (lfEnds ? kLf : kCr) && (lfEnds || runEnd + 1 < end_)) {
        position_ = runEnd + 1;
        if (!lfEnds && buffer_[position_] == kLf) ++position_;
        ++linesRead_;
        return line;
      }
    }
  }
  readTextLine(line_);
  return line_;
}

void TextInput::findLinesWith(std::string_view pattern, const FoundLine& found) {
  const bool inPlace = searchableInPlace(pattern);
  std::int64_t number = 0;
  while (!atEndOfText()) {
    if (inPlace) {
      findInPlainLines(pattern, found, number);
      if (atEndOfText()) return;
    }
    // A line with more in it than its line end, or one that the read block cuts.
    linesRead_ = number;
    readTextLine(line_);
    ++number;
    const std::int64_t p = findText(line_, pattern);
    if (p > 0) found(line_, static_cast<std::size_t>(p - 1), number);
  }
}

// Sixteen bytes at a time are sifted for bytes below 32 (every special byte is one) and for
// the places where the pattern's first and last bytes stand, and only those are looked at: on
// a busy board's log, about two line-end bytes and a few such places per line.
void TextInput::findInPlainLines(std::string_view pattern, const FoundLine& found,
                                 std::int64_t& number) {
#if defined(__SSE2__)
  const std::uint8_t* data = buffer_.get();
  const std::size_t m = pattern.size();
  const auto* p = reinterpret_cast<const std::uint8_t*>(pattern.data());
  const bool lfEnds = *lineEnds_ == LineEnds::lf;
  const std::uint8_t lineEnd = lfEnds ? kLf : kCr;
  const std::size_t lineEndLength = lfEnds ? 1 : 2;
  const __m128i highestControl = _mm_set1_epi8(31);
  const __m128i first = _mm_set1_epi8(static_cast<char>(p[0]));
  const __m128i final = _mm_set1_epi8(static_cast<char>(p[m - 1]));
  std::size_t lineStart = position_;
  std::size_t match = std::string_view::npos;  // in the line from lineStart
  // A group is taken while the block holds the pattern's length past its last place, which
  // also covers the LF after a CR at its last place.
  for (std::size_t from = position_; end_ - from >= 15 + m; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
    const auto* atFinal = reinterpret_cast<const __m128i*>(data + from + m - 1);
    const auto controls = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, highestControl), bytes)));
    const auto candidates = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(
        _mm_cmpeq_epi8(bytes, first), _mm_cmpeq_epi8(_mm_loadu_si128(atFinal), final))));
    for (unsigned events = controls | candidates; events != 0; events &= events - 1) {
      const auto bit = static_cast<unsigned>(std::countr_zero(events));
      const std::size_t at = from + bit;
      if (at < lineStart) continue;  // the LF of the CR LF that ended the last line
      if (((controls >> bit) & 1) != 0 && kSpecialBytes[data[at]]) {
        if (data[at] != lineEnd || (!lfEnds && data[at + 1] != kLf) ||
            at - lineStart > static_cast<std::size_t>(kMaxTextLength)) {
          position_ = lineStart;  // the rules decide this line
          return;
        }
        ++number;
        if (match != std::string_view::npos) {
          found(std::string_view(reinterpret_cast<const char*>(data + lineStart), at - lineStart),
                match - lineStart, number);
        }
        lineStart = at + lineEndLength;
        match = std::string_view::npos;
      } else if (((candidates >> bit) & 1) != 0 && match == std::string_view::npos &&
                 std::memcmp(data + at + 1, p + 1, m - 2) == 0) {
        match = at;
      }
    }
  }
  position_ = lineStart;
#else
  (void)pattern;
  (void)found;
  (void)number;
#endif
}

void TextInput::readTextLine(Text& line) {
  std::uint8_t byte;
  if (!peekData(byte)) {
    throw RunError(ErrorKind::inputPastEndOfFile, readAt_,
                   contentCause(path_, lineName(linesRead_ + 1), "the file ends before this line"));
  }
  ++linesRead_;
  line.clear();
  bool afterLineLf = false;  // the previous byte of the file is an LF appended to this line
  const auto append = [&](const std::uint8_t* bytes, std::size_t count) {
    if (static_cast<std::int64_t>(line.size() + count) > kMaxTextLength) {
      throw RunError(
          ErrorKind::outOfStringSpace, readAt_,
          contentCause(path_, lineName(linesRead_), "the line is longer than 32,767 bytes"));
    }
    line.append(reinterpret_cast<const char*>(bytes), count);
  };
  for (;;) {
    const std::size_t runEnd = nextSpecial(buffer_.get(), position_, end_);
    if (runEnd != position_) {
      append(&buffer_[position_], runEnd - position_);
      position_ = runEnd;
      afterLineLf = false;
    }
    if (!peekData(byte)) return;
    if (!kSpecialBytes[byte]) continue;  // a new block begins with ordinary bytes
    ++position_;
    if (byte == kNul) {
      afterLineLf = false;
    } else if (byte == kLf) {
      if (*lineEnds_ == LineEnds::lf) return;
      append(&byte, 1);
      afterLineLf = true;
    } else if (afterLineLf) {  // a CR right after this line's LF
      append(&byte, 1);
      afterLineLf = false;
    } else {  // the CR that ends the line takes a following LF with it
      if (peekData(byte) && byte == kLf) ++position_;
      return;
    }
  }
}

void TextInput::close() { closeAfterReading(file_); }

TextInput openTextInput(FileSystem& fs, std::string_view path, Location openAt, Location readAt) {
  return TextInput(openFile(fs, path, OpenWay::textInput, openAt), path, readAt);
}

}  // namespace kelvanir
