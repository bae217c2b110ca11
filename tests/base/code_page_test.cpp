/*
 * Checks the conversion between code page 437 and UTF-8 in both directions. appendCodePage437 is
 * tried on chosen bytes, then its output for every byte is fed to codePage437FromUtf8, and last
 * that function is given text it must convert or refuse.
 */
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
    // A new string for each row, because the function adds to what is already there.
    std::string out;
    appendCodePage437(out, row.byte);
    EXPECT_EQ(out, row.utf8);
  }
}

// Every byte turned into UTF-8 and back is itself: the two directions are one table.
TEST(CodePageTest, EveryByteComesBack) {
  // The counter is an int because an unsigned char would go from 255 back to 0 and the loop would
  // not end.
  for (int byte = 0; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    std::string utf8;
    appendCodePage437(utf8, static_cast<unsigned char>(byte));
    EXPECT_EQ(codePage437FromUtf8(utf8), std::string(1, static_cast<char>(byte)));
  }
}

// One bad character refuses the whole text, and no value is not the same as the empty result of an
// empty text. The overlong E0 82 A0 would decode to the no-break space, which the code page has as
// byte 255, so only a check of the form can refuse it.
TEST(CodePageTest, Utf8AsBytes) {
  const struct {
    const char* name;
    std::string utf8;
    std::optional<std::string> bytes;
  } rows[] = {
      {"plain", "MARY JONES", "MARY JONES"},
      {"empty", "", ""},
      {"accents", "J\xC3\xBCrgen M\xC3\xBCller", "J\x81rgen M\x81ller"},
      {"box and Greek", "\xE2\x95\x90\xCE\xB1", "\xCD\xE0"},
      {"euro sign, not in the code page", "5 \xE2\x82\xAC", std::nullopt},
      {"A with grave, not in the code page", "\xC3\x80", std::nullopt},
      {"a lone continuation byte", "\x81", std::nullopt},
      {"a Latin-1 byte, no UTF-8", "J\xFCrgen", std::nullopt},
      {"cut short", "J\xC3", std::nullopt},
      {"overlong slash", "\xC0\xAF", std::nullopt},
      {"overlong no-break space", "\xE0\x82\xA0", std::nullopt},
      {"a surrogate", "\xED\xA0\x80", std::nullopt},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"a character of four bytes", "\xF0\x9F\x98\x80", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(codePage437FromUtf8(row.utf8), row.bytes);
  }
}

}  // namespace
}  // namespace kelvanir
