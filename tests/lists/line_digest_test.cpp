#include "lists/line_digest.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace kelvanir {
namespace {

LineDigest digestOf(std::string_view line) {
  LineDigest digest;
  digest.add(line);
  return digest;
}

// Every byte of a line counts, at every place and for every length, the last bytes of a line
// that is no whole number of words too, and so does the length itself (a NUL at the end).
TEST(LineDigestTest, EveryByteAndTheLengthCount) {
  std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
  int lines = 0;
  for (std::size_t length = 0; length <= 40; ++length) {
    const std::string line(length, 'A');
    seen.insert({digestOf(line).sum, digestOf(line).exclusiveOr});
    ++lines;
    seen.insert({digestOf(line + '\0').sum, digestOf(line + '\0').exclusiveOr});
    ++lines;
    for (std::size_t at = 0; at < length; ++at) {
      for (const char byte : {'B', 'a', '\xC1'}) {
        std::string changed = line;
        changed[at] = byte;
        seen.insert({digestOf(changed).sum, digestOf(changed).exclusiveOr});
        ++lines;
      }
    }
  }
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(lines));
}

TEST(LineDigestTest, TheOrderOfTheLinesDoesNotCount) {
  LineDigest forth, back, fewer;
  for (const char* line : {"Chatter{26}0007", "Ham Radio", "", "Ham Radio"}) forth.add(line);
  for (const char* line : {"Ham Radio", "", "Ham Radio", "Chatter{26}0007"}) back.add(line);
  for (const char* line : {"Ham Radio", "", "Chatter{26}0007"}) fewer.add(line);
  EXPECT_EQ(forth, back);
  EXPECT_NE(forth, fewer);
  EXPECT_EQ(forth.count, 4);
}

}  // namespace
}  // namespace kelvanir
