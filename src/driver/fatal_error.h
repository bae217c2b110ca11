// The end of the run: the fatal error report, the key prompt, and the normal end.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/run_error.h"
#include "base/text.h"
#include "console/console.h"

namespace kelvanir {

// The report's bytes: CR LF, the message, " in module KLV      at address ", the location
// code, CR LF. Composed in storage of its own, never allocated, since memory running out is
// one of the failures it reports.
class ReportText {
 public:
  explicit ReportText(const RunError& error);
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  void append(std::string_view text);

  std::array<char, 96> bytes_{};
  std::size_t size_ = 0;
};

// Writes the report straight to standard output, for a failure before the console exists, and
// its cause's line to standard error, shown for `errors`, the character set of standard error.
void writeReportWithoutConsole(const RunError& error, OutputCharset errors);

// Writes the report, the line of its cause (shown for `errors`, the character set of standard
// error), then `summary` when it is not empty (a line for standard error, without its line
// end), and, when standard input and output are both terminals, the key prompt, and waits for
// a key. Open files are closed by then, and the run lock released: their owners let them go as
// the error passes up to the program's entry point.
void fatalError(Console& console, const RunError& error, OutputCharset errors,
                std::string_view summary);

// Leaves the console's attributes at their defaults; writes nothing else.
void normalEnd(Console& console);

}  // namespace kelvanir
