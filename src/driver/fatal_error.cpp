// The fatal error report, byte for byte.
#include "driver/fatal_error.h"

#include <algorithm>

#include "console/terminal.h"

namespace kelvanir {

ReportText::ReportText(const RunError& error) {
  append("\r\n");
  append(errorMessage(error.kind()));
  append(" in module KLV      at address ");
  const LocationCode code = locationCode(error.location());
  append({code.data(), code.size()});
  append("\r\n");
}

// Text that no longer fits is cut, so size_ never passes the array's 96 bytes: with 90 in use, a
// text of 10 bytes adds only its first 6.
void ReportText::append(std::string_view text) {
  const std::size_t n = std::min(text.size(), bytes_.size() - size_);
  std::copy_n(text.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += n;
}

void writeReportWithoutConsole(const RunError& error, OutputCharset errors) {
  writeOutputText(ReportText(error).view());
  writeErrorLine(CauseLine(error, errors).view());
}

void fatalError(Console& console, const RunError& error, OutputCharset errors,
                std::string_view summary) {
  const ReportText report(error);
  console.writeReport(report.view());
  console.writeCause(CauseLine(error, errors).view());
  if (!summary.empty()) console.writeCause(summary);
  if (console.canWaitForKey()) {
    console.writeReport("\r\nHit any key to return to system");
    console.waitForKey();
    console.writeReport("\r\n");
  }
  console.restoreDefaults();
}

void normalEnd(Console& console) { console.restoreDefaults(); }

}  // namespace kelvanir
