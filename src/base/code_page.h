// Code page 437, the DOS character set of the display screen and the host files, shown on a
// terminal that uses UTF-8: bytes 128 to 255 become their Unicode characters (205 the double
// rule U+2550, 179 the vertical line U+2502, 254 the marker U+25A0).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvanir {

// Appends `byte` to `out` as UTF-8: below 128 as itself, above by code page 437.
void appendCodePage437(std::string& out, unsigned char byte);

// The code page 437 bytes of a UTF-8 text, by the same table: characters below 128 as
// themselves. Nothing when the text is no valid UTF-8 or holds a character that code page 437
// does not have.
std::optional<std::string> codePage437FromUtf8(std::string_view utf8);

}  // namespace kelvanir
