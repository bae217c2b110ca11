#include "base/fast_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvanir {
namespace {

// The search compares many places at once; every place of texts up to 64 bytes, with the
// pattern and near misses of it (first byte only, last byte only, a middle byte wrong, cut off
// by the end) around it, must give the first occurrence, as a byte-by-byte search does.
TEST(FastSearchTest, FindsTheFirstOccurrenceAtEveryPlace) {
  const auto plainSearch = [](std::string_view text, std::string_view pattern) {
    for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at) {
      if (text.substr(at, pattern.size()) == pattern) return at;
    }
    return std::string_view::npos;
  };
  for (const std::string pattern : {"lo", "logged on", "USER 0050000",
                                    "\xFF"
                                    "ab"
                                    "\xFF"}) {
    std::string missFirst = pattern, missLast = pattern, missMiddle = pattern;
    missFirst.front() ^= 1;
    missLast.back() ^= 1;
    missMiddle[pattern.size() / 2] ^= 1;
    const std::string fillers[] = {pattern,           missFirst,
                                   missLast,          missMiddle,
                                   pattern.substr(1), pattern.substr(0, pattern.size() - 1)};
    for (std::size_t length = 0; length <= 64; ++length) {
      for (std::size_t place = 0; place <= length; ++place) {
        for (const std::string& filler : fillers) {
          std::string text(length, '.');
          text.replace(place, std::min(filler.size(), length - place), filler);
          SCOPED_TRACE(pattern + " in " + text);
          EXPECT_EQ(searchBytes(text, pattern), plainSearch(text, pattern));
          // A near miss in front of a true occurrence at the end.
          if (length >= pattern.size()) {
            text.replace(length - pattern.size(), pattern.size(), pattern);
            EXPECT_EQ(searchBytes(text, pattern), plainSearch(text, pattern));
          }
        }
      }
    }
  }
}

// The last occurrence wholly within a range is found from the range's end backwards: at every
// place of ranges up to 64 bytes, with a first occurrence near the start, a near miss, and one
// that the range's end cuts off, it is what a byte-by-byte search from the end finds.
TEST(FastSearchTest, FindsTheLastOccurrenceWithinARange) {
  const std::string pattern = "logged on";
  const PatternSift sift(pattern);
  const auto plainLast = [&](std::string_view text, std::size_t from, std::size_t to) {
    for (std::size_t at = to >= pattern.size() ? to - pattern.size() + 1 : 0; at-- > from;) {
      if (text.substr(at, pattern.size()) == pattern) return at;
    }
    return std::string_view::npos;
  };
  for (std::size_t length = 0; length <= 64; ++length) {
    for (std::size_t place = 0; place <= length; ++place) {
      std::string text(length + 32, '.');  // the sift may read past the range, never past this
      text.replace(place, std::min(pattern.size(), length - place), pattern);
      if (length > 30) text.replace(2, 9, "logged ox");
      if (length > 40) text.replace(20, 9, pattern);
      for (const std::size_t from : {std::size_t{0}, std::size_t{1}, std::size_t{5}}) {
        if (from > length) continue;
        SCOPED_TRACE(text.substr(0, length) + " from " + std::to_string(from));
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        EXPECT_EQ(sift.findLast(bytes, from, length), plainLast(text, from, length));
      }
    }
  }
}

// The lines taken are whole CR LF lines with no other byte below 32, none longer than the
// limit, counted; a scan stops only at a line it may not take or near the end (within a group
// and the byte after it). Lines of every length, with a byte below 32 or a lone CR or LF now
// and then, in a fixed pseudo-random order.
TEST(FastSearchTest, TakesPlainCrLfLines) {
  std::uint32_t state = 99;
  const auto next = [&state](std::uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    const int lines = static_cast<int>(next(40));
    for (int n = 0; n < lines; ++n) {
      text += std::string(next(70), 'x');
      switch (next(30)) {
        case 0:
          text += '\t';
          break;
        case 1:
          text += '\r';
          break;
        case 2:
          text += '\n';
          break;
        case 3:
          text += '\0';
          break;
        default:
          break;
      }
      text += "\r\n";
    }
    text += std::string(next(40), 'y');
    const std::size_t from = next(2) == 0 ? 0 : std::min<std::size_t>(text.size(), next(3));
    const std::size_t longest = next(2) == 0 ? 32767 : 50;
    SCOPED_TRACE("round " + std::to_string(round));
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const CrLfLines taken = scanCrLfLines(bytes, from, text.size(), longest);
    // Every line taken is plain and ends in CR LF.
    std::int64_t count = 0;
    std::size_t lineStart = from;
    for (std::size_t at = from; at < taken.end; ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte >= 32) continue;
      ASSERT_EQ(byte, '\r');
      ASSERT_LT(at + 1, taken.end);
      ASSERT_EQ(text[at + 1], '\n');
      ASSERT_LE(at - lineStart, longest);
      ++count;
      lineStart = at + 2;
      ++at;
    }
    EXPECT_EQ(lineStart, taken.end);
    EXPECT_EQ(taken.count, count);
    // It stops at most a group, the byte after it and a line before the end of the plain
    // lines from `from`.
    std::size_t plainEnd = from;
    for (std::size_t at = from; at < text.size(); ++at) {
      const auto byte = static_cast<unsigned char>(text[at]);
      if (byte >= 32) continue;
      if (byte != '\r' || at + 1 >= text.size() || text[at + 1] != '\n' ||
          at - plainEnd > longest) {
        break;
      }
      plainEnd = ++at + 1;
    }
    EXPECT_LE(taken.end, plainEnd);
    EXPECT_LE(plainEnd - taken.end, 32u + 1 + 70 + 3);
  }
}

// The control bytes are sought many bytes at a time; a control byte at every place of blocks
// up to 40 bytes, among bytes that lie next to the limit or have the high bit set, must be the
// one found, and one before the start must be passed over.
TEST(FastSearchTest, FindsTheFirstControlByteAtEveryPlace) {
  for (const std::uint8_t control : {0, 10, 13, 26, 31}) {
    for (const std::uint8_t filler : {32, 33, 127, 128, 159, 160, 255}) {
      for (std::size_t length = 0; length <= 40; ++length) {
        const std::vector<std::uint8_t> plain(length, filler);
        SCOPED_TRACE(testing::Message() << "control " << int{control} << ", filler " << int{filler}
                                        << ", length " << length);
        EXPECT_EQ(findControlByte(plain, 0), length);
        for (std::size_t place = 0; place < length; ++place) {
          std::vector<std::uint8_t> block = plain;
          block[place] = control;
          EXPECT_EQ(findControlByte(block, 0), place);
          EXPECT_EQ(findControlByte(block, place), place);
          EXPECT_EQ(findControlByte(block, place + 1), length);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvanir
