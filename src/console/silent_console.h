// The console when standard output is not a terminal: no banner, no panel, no escape
// sequence, so batch logs stay clean; only the fatal error report reaches standard output.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "console/console.h"
#include "console/terminal.h"

namespace kelvanir {

class SilentConsole final : public Console {
 public:
  // Receives the bytes of the fatal error report.
  using ReportSink = std::function<void(std::string_view bytes)>;

  // The report goes to `report`, the line of its cause to `cause`.
  SilentConsole(ReportSink report, ReportSink cause)
      : report_(std::move(report)), cause_(std::move(cause)) {}
  // The report goes to the terminal device's standard output, its cause to standard error.
  explicit SilentConsole(std::unique_ptr<Terminal> output)
      : SilentConsole([terminal = std::shared_ptr<Terminal>(std::move(output))](
                          std::string_view bytes) { terminal->write(bytes); },
                      writeErrorLine) {}

  bool showsDrawing() const override { return false; }
  void clearScreen() override {}
  void moveCursor(int, int) override {}
  void setColours(int, int) override {}
  void setForeground(int) override {}
  void writeText(std::string_view) override {}
  void endLine() override {}
  void present() override {}
  void handOver() override {}

  void writeReport(std::string_view bytes) override { report_(bytes); }
  void writeCause(std::string_view line) override { cause_(line); }
  void writeNote(std::string_view line) override { cause_(line); }
  bool canWaitForKey() override { return false; }
  void waitForKey() override {}
  void restoreDefaults() override {}

 private:
  ReportSink report_;
  ReportSink cause_;
};

}  // namespace kelvanir
