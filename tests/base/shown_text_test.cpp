#include "base/shown_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "base/code_page.h"

namespace kelvanir {
namespace {

std::string hex(int byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string{'<', kDigits[byte >> 4], kDigits[byte & 15], '>'};
}

constexpr OutputCharset kUtf8 = OutputCharset::utf8;
constexpr OutputCharset kOther = OutputCharset::other;
constexpr TextSource kBoard = TextSource::board;
constexpr TextSource kSystem = TextSource::system;

// Bytes 0 to 31 and 127 never reach the terminal, whoever gave them, whatever the output.
TEST(ShownTextTest, ControlBytesAreAlwaysShownInHex) {
  for (int byte = 0; byte < 128; ++byte) {
    if (byte >= 32 && byte != 127) continue;
    SCOPED_TRACE(byte);
    const std::string text{'A', static_cast<char>(byte), 'Z'};
    for (const TextSource source : {kBoard, kSystem}) {
      for (const OutputCharset output : {kUtf8, kOther}) {
        EXPECT_EQ(shownText(text, source, output), "A" + hex(byte) + "Z");
      }
    }
  }
}

TEST(ShownTextTest, PrintableAsciiIsItself) {
  std::string ascii;
  for (int byte = 32; byte < 127; ++byte) ascii.push_back(static_cast<char>(byte));
  for (const TextSource source : {kBoard, kSystem}) {
    for (const OutputCharset output : {kUtf8, kOther}) {
      EXPECT_EQ(shownText(ascii, source, output), ascii);
    }
  }
}

// Bytes 128 to 159 alone: the C1 range, which an 8-bit terminal takes for controls (0x9B is a
// control sequence introducer). The board's are code page 437 letters on a UTF-8 output.
TEST(ShownTextTest, HighBytesByTheirSource) {
  for (int byte = 128; byte < 256; ++byte) {
    SCOPED_TRACE(byte);
    const std::string text(1, static_cast<char>(byte));
    std::string letter;
    appendCodePage437(letter, static_cast<unsigned char>(byte));
    EXPECT_EQ(shownText(text, kBoard, kUtf8), letter);
    EXPECT_EQ(shownText(text, kBoard, kOther), hex(byte));
    // A lone byte from 128 is no UTF-8.
    EXPECT_EQ(shownText(text, kSystem, kUtf8), hex(byte));
    EXPECT_EQ(shownText(text, kSystem, kOther), hex(byte));
  }
}

TEST(ShownTextTest, SequencesOfTheSystem) {
  const struct {
    const char* name;
    std::string text;
    std::string utf8;  // on a UTF-8 output; every row is all hex elsewhere
  } rows[] = {
      {"letters", "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80",
       "M\xC3\xBCller \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a right-to-left override",
       "a\xE2\x80\xAE"
       "b",
       "a<E2><80><AE>b"},
      {"every bidirectional embedding and isolate",
       "\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8"
       "\xE2\x81\xA9",
       "<E2><80><AA><E2><80><AB><E2><80><AC><E2><80><AD><E2><81><A6><E2><81><A7><E2><81><A8>"
       "<E2><81><A9>"},
      {"a neighbour of the overrides", "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA",
       "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\xA5\xE2\x81\xAA"},
      {"C1 controls as UTF-8", "\xC2\x80\xC2\x9B\xC2\x9F\xC2\xA0",
       "<C2><80><C2><9B><C2><9F>\xC2\xA0"},
      {"half a character at the end", "caf\xC3", "caf<C3>"},
      {"half a character of three", "x\xE2\x80", "x<E2><80>"},
      {"half a character before ASCII", "\xE2\x80z", "<E2><80>z"},
      {"a lone continuation byte", "\x80\xBF", "<80><BF>"},
      {"overlong slash", "\xC0\xAF", "<C0><AF>"},
      {"a surrogate", "\xED\xA0\x80", "<ED><A0><80>"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(shownText(row.text, kSystem, kUtf8), row.utf8);
    std::string allHex;
    for (const char c : row.text) {
      const auto byte = static_cast<unsigned char>(c);
      allHex += byte < 128 ? std::string(1, c) : hex(byte);
    }
    EXPECT_EQ(shownText(row.text, kSystem, kOther), allHex);
  }
}

// The same bytes from the board are three code page 437 letters, never an override.
TEST(ShownTextTest, BoardBytesThatReadAsAnOverride) {
  EXPECT_EQ(shownText("\xE2\x80\xAE", kBoard, kUtf8), "\xCE\x93\xC3\x87\xC2\xAB");
  EXPECT_EQ(shownText("\xE2\x80\xAE", kBoard, kOther), "<E2><80><AE>");
}

// Nothing is ever cut in half: a shown form that does not fit is left out whole, and what
// came before stays.
TEST(ShownTextTest, NoShownFormIsCut) {
  const struct {
    const char* name;
    std::string text;
    TextSource source;
    std::size_t room;
    std::string shown;
  } rows[] = {
      {"a control byte", "ab\x1B", kBoard, 5, "ab"},
      {"a control byte that fits", "ab\x1B", kBoard, 6, "ab<1B>"},
      {"a code page 437 letter", "a\xCD", kBoard, 3, "a"},
      {"a character of four bytes", "a\xF0\x9F\x98\x80", kSystem, 4, "a"},
      {"an override", "a\xE2\x80\xAE", kSystem, 12, "a"},
      {"no room", "a", kBoard, 0, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::array<char, 16> out{};
    const std::size_t n = showText(row.text, row.source, kUtf8, std::span(out).first(row.room));
    EXPECT_EQ(std::string(out.data(), n), row.shown);
  }
}

}  // namespace
}  // namespace kelvanir
