// What a console needs of the terminal device itself: writing bytes to standard output, and
// the key prompt's input. The platform files implement it.
#pragma once

#include <memory>
#include <string_view>

#include "base/shown_text.h"
#include "console/console.h"

namespace kelvanir {

class Terminal {
 public:
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  virtual ~Terminal() = default;
  // Writes all bytes to standard output in one piece.
  virtual void write(std::string_view bytes) = 0;
  // Writes one line (given without its line end) to standard error; see writeErrorLine.
  virtual void writeErrorLine(std::string_view line) = 0;
  virtual bool inputIsTerminal() = 0;
  // Pauses about a quarter of a second, discards pending keys, then reads one key with echo
  // and line editing off; the terminal's modes are restored afterwards, whatever happens.
  virtual void waitForKey() = 0;
  // The bytes that give the terminal back as the drawing stands now (default attributes, the
  // cursor below what was drawn) if a signal ends or stops the program; the signal handler
  // writes them, so they are kept ready in advance.
  virtual void setRestoreBytes(std::string_view bytes) = 0;
  // True, once, after the program was stopped and continued: anything may have written to the
  // screen meanwhile.
  virtual bool screenWasDisturbed() = 0;
};

// The process-wide set-up, done first in main before anything opens a file or writes: the
// standard streams made safe to use, the handlers that give the terminal back on a signal (a
// console control event on Windows), and on POSIX SIGPIPE and SIGXFSZ ignored and the locale
// taken from the environment.
void prepareProcess();

// Whether standard output was closed when the process started, before prepareProcess opened it
// on the null device: nothing written there reaches anyone.
bool standardOutputWasClosed();

// The console of this process, once prepareProcess has run: an ANSI terminal console when standard
// output is a terminal, else a silent one that passes only the fatal error report to standard
// output.
std::unique_ptr<Console> makeSystemConsole();

// Writes one line to standard error (a message of the program's own command interpreter, the
// cause of a fatal report), ended as the platform ends lines.
void writeErrorLine(std::string_view message);

// Writes the text of an option (usage, version, the check's report) to standard output; each
// LF ends a line in the platform's way. False when standard output did not take every byte.
bool writeOutputText(std::string_view text);

// Writes `bytes` to standard output exactly as they are (the display screen that the check
// shows), with no change of line ends on any platform. False as writeOutputText.
bool writeOutputBytes(std::string_view bytes);

// The character set in which the program's own lines are shown on standard output and on
// standard error: on POSIX UTF-8 when the locale uses UTF-8; on Windows UTF-8 when the
// console's output code page is 65001 for a stream that is a console, and when the ANSI code
// page is 65001 for a stream that is redirected.
OutputCharset standardOutputCharset();
OutputCharset standardErrorCharset();

// True when standard error is a terminal (on Windows a console), where someone may be waiting
// to learn why nothing moves.
bool standardErrorIsTerminal();

// True when the command line's arguments are UTF-8 text: on POSIX when the locale uses UTF-8,
// on Windows when the process's ANSI code page, in which it receives them, is UTF-8.
bool argumentsUseUtf8();

}  // namespace kelvanir
