// The code page 437 table against the system's own conversion (glibc's iconv "CP437"), an
// oracle that shares nothing with the table: a round trip through one table cannot see two
// characters swapped, a second table can.
#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "base/code_page.h"

namespace kelvanir {
namespace {

// Byte `byte` in UTF-8 by iconv; empty when iconv has no conversion for it.
std::string utf8ByIconv(iconv_t convert, unsigned char byte) {
  char in[1] = {static_cast<char>(byte)};
  char out[8] = {};
  char* from = in;
  std::size_t fromLeft = sizeof in;
  char* to = out;
  std::size_t toLeft = sizeof out;
  if (::iconv(convert, &from, &fromLeft, &to, &toLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(out, sizeof out - toLeft);
}

TEST(CodePagePosixTest, EveryByteIsTheSystemsCodePage437) {
  const iconv_t convert = ::iconv_open("UTF-8", "CP437");
  ASSERT_NE(convert, reinterpret_cast<iconv_t>(-1)) << "iconv has no conversion from CP437";
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    std::string ours;
    appendCodePage437(ours, static_cast<unsigned char>(byte));
    EXPECT_EQ(ours, utf8ByIconv(convert, static_cast<unsigned char>(byte)));
  }
  ::iconv_close(convert);
}

}  // namespace
}  // namespace kelvanir
