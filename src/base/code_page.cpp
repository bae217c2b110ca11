// The Unicode characters of code page 437's upper half.
#include "base/code_page.h"

#include <array>
#include <cstdint>

namespace kelvanir {
namespace {

// Entry i belongs to byte 128 + i, so the order is the mapping in both directions. Every entry is
// above 127 and none repeats, which keeps the reverse lookup unambiguous.
constexpr std::array<std::uint16_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

}  // namespace

// `at` must be below text.size(), since the lead byte is read before any length check.
std::optional<char32_t> nextUtf8Character(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    length = 1;
    c = lead;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    // C0 and C1 are left out as leads: they could only spell characters below 128 in two bytes.
    length = 2;
    c = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3;
    c = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4;
    c = lead & 0x07;
  } else {
    // A continuation byte (80 to BF), C0, C1, or F5 and above, which would pass U+10FFFF.
    return std::nullopt;
  }
  // Subtracting cannot wrap while `at` is inside the text, and it keeps the loop below from
  // reading past the end.
  if (text.size() - at < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: E2 95 90 gives 0x2, then 0x95, then 0x2550.
    c = (c << 6) | (next & 0x3F);
  }
  // Indexed by length: the least character that needs that many bytes. E0 80 80 decodes to 0,
  // below 0x800, and is refused.
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kShortest[length] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return std::nullopt;
  at += length;
  return c;
}

std::optional<std::string> codePage437FromUtf8(std::string_view utf8) {
  std::string out;
  // No step here: nextUtf8Character moves `at` by at least one byte or the function returns.
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> c = nextUtf8Character(utf8, at);
    if (!c) return std::nullopt;
    if (*c < 128) {
      out.push_back(static_cast<char>(*c));
      continue;
    }
    // A linear search of the table; ending at its size means the character has no byte.
    std::size_t byte = 0;
    while (byte < kUpperHalf.size() && kUpperHalf[byte] != *c) ++byte;
    if (byte == kUpperHalf.size()) return std::nullopt;
    out.push_back(static_cast<char>(128 + byte));
  }
  return out;
}

char32_t codePage437Character(unsigned char byte) {
  return byte < 128 ? byte : kUpperHalf[byte - 128];
}

std::size_t encodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

void appendCodePage437(std::string& out, unsigned char byte) {
  // Room for encodeUtf8's longest form, though table entries need at most three bytes. No null is
  // written, so the returned count sets the length.
  char bytes[4];
  out.append(bytes, encodeUtf8(codePage437Character(byte), bytes));
}

}  // namespace kelvanir
