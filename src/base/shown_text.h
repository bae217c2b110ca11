// How a text from a file, a setting or the system is shown on the sysop's terminal in the
// program's own lines: nothing of it may reach the terminal as a control of its own (a control
// byte, a C1 byte that an 8-bit terminal takes for a sequence, half a UTF-8 character, a
// bidirectional override), so every byte that could is shown as "<1B>".
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kelvanir {

// Where a text comes from, which decides what its bytes from 128 to 255 are.
enum class TextSource {
  // The board's own text, in code page 437: settings, record fields, log lines, and every path
  // a run uses (their parts come from the settings).
  board,
  // What the system gives: the working directory's absolute path, the system's own messages.
  // UTF-8 at best, and not always.
  system,
};

// The character set of the stream a line goes to: UTF-8 (a UTF-8 locale on POSIX; on Windows
// the console's output code page 65001, or the ANSI code page 65001 when the stream is
// redirected), or anything else, where only ASCII is sure to show as itself.
enum class OutputCharset { utf8, other };

// The most bytes that one byte of a text can take when shown ("<1B>").
constexpr std::size_t kMostShownPerByte = 4;

// True for a character that is shown as itself where it is valid UTF-8 on a UTF-8 output: not
// a C0 control, DEL, a C1 control (U+0080 to U+009F) or a bidirectional control (U+202A to
// U+202E, U+2066 to U+2069).
bool isShownAsItself(char32_t c);

// Writes `text` as it may reach the terminal into `out` and returns the number of bytes
// written. Bytes 0 to 31 and 127 are shown as "<HH>" (two hexadecimal digits, A to F in
// capitals). Bytes 128 to 255 of the board's text are shown as their code page 437 characters
// where the output is UTF-8; a character of the system's text as itself where it is valid
// UTF-8, isShownAsItself and the output is UTF-8; every other byte as "<HH>". A byte, or a
// character, whose shown form does not fit in what is left of `out` ends the writing, so
// nothing is ever half shown; kMostShownPerByte times the text's size always fits. Never
// allocates: the cause of a fatal report is shown with it when memory has run out.
std::size_t showText(std::string_view text, TextSource source, OutputCharset output,
                     std::span<char> out);

// The same, as a string of its own.
std::string shownText(std::string_view text, TextSource source, OutputCharset output);

}  // namespace kelvanir
