// The fatal error report, byte for byte.
#include "driver/fatal_error.h"

namespace kelvanir {

Text reportBytes(const RunError& error) {
  Text report = "\r\n";
  report += errorMessage(error.kind());
  report += " in ";
  report += "module ";
  report += "KLV     ";
  report += " at address ";
  report += locationCode(error.location());
  report += "\r\n";
  return report;
}

void fatalError(Console& console, const RunError& error) {
  console.writeReport(reportBytes(error));
  if (console.canWaitForKey()) {
    console.writeReport("\r\nHit any key to return to system");
    console.waitForKey();
    console.writeReport("\r\n");
  }
  console.restoreDefaults();
}

void normalEnd(Console& console) { console.restoreDefaults(); }

}  // namespace kelvanir
