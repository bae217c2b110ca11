#include "base/code_page.h"

#include <gtest/gtest.h>

namespace kelvanir {
namespace {

TEST(CodePageTest, BytesAsUtf8) {
  const struct {
    unsigned char byte;
    const char* utf8;
  } rows[] = {
      {'A', "A"},
      {128, "\xC3\x87"},      // C with cedilla
      {179, "\xE2\x94\x82"},  // single vertical line
      {205, "\xE2\x95\x90"},  // double horizontal line
      {225, "\xC3\x9F"},      // sharp s
      {254, "\xE2\x96\xA0"},  // the panel's marker, a black square
      {255, "\xC2\xA0"},      // no-break space
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.byte));
    std::string out;
    appendCodePage437(out, row.byte);
    EXPECT_EQ(out, row.utf8);
  }
}

}  // namespace
}  // namespace kelvanir
