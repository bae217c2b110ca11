// The fatal error report, byte for byte.
#include "driver/fatal_error.h"

#include <algorithm>

#include "console/terminal.h"

namespace kelvanir {

ReportText::ReportText(const RunError& error) {
  append("\r\n");
  append(errorMessage(error.kind()));
  append(" in module KLV      at address ");
  appendHex4(kLocationSegment);
  append(":");
  appendHex4(static_cast<std::uint16_t>(error.location()));
  append("\r\n");
}

void ReportText::append(std::string_view text) {
  const std::size_t n = std::min(text.size(), bytes_.size() - size_);
  std::copy_n(text.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += n;
}

void ReportText::appendHex4(std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 12; shift >= 0; shift -= 4) append({&kDigits[(value >> shift) & 0xF], 1});
}

Text reportBytes(const RunError& error) { return Text(ReportText(error).view()); }

void writeReportWithoutConsole(const RunError& error) { writeOutputText(ReportText(error).view()); }

void fatalError(Console& console, const RunError& error) {
  const ReportText report(error);
  console.writeReport(report.view());
  if (console.canWaitForKey()) {
    console.writeReport("\r\nHit any key to return to system");
    console.waitForKey();
    console.writeReport("\r\n");
  }
  console.restoreDefaults();
}

void normalEnd(Console& console) { console.restoreDefaults(); }

}  // namespace kelvanir
