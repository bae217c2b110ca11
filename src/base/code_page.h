// Code page 437, the DOS character set of the display screen and the host files, shown on a
// terminal that uses UTF-8: bytes 128 to 255 become their Unicode characters (205 the double
// rule U+2550, 179 the vertical line U+2502, 254 the marker U+25A0).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kelvanir {

// The Unicode character of a code page 437 byte: below 128 the byte itself.
char32_t codePage437Character(unsigned char byte);

// Appends `byte` to `out` as UTF-8: below 128 as itself, above by code page 437.
void appendCodePage437(std::string& out, unsigned char byte);

// The UTF-8 bytes of `c` (at most U+10FFFF) written to `out`, which has room for four;
// returns how many.
std::size_t encodeUtf8(char32_t c, char* out);

// The character of `text` that begins at `at`, moving `at` past it; nothing, and `at` left
// where it was, for a byte sequence that is no character's shortest UTF-8 form (a lone or
// missing continuation byte, a character cut short, a surrogate, beyond U+10FFFF).
std::optional<char32_t> nextUtf8Character(std::string_view text, std::size_t& at);

// The code page 437 bytes of a UTF-8 text, by the same table: characters below 128 as
// themselves. Nothing when the text is no valid UTF-8 or holds a character that code page 437
// does not have.
std::optional<std::string> codePage437FromUtf8(std::string_view utf8);

}  // namespace kelvanir
