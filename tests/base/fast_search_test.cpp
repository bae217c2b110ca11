#include "base/fast_search.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kelvanir
