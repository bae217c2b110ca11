// The console when standard output is not a terminal: no banner, no panel, no escape
// sequence, so batch logs stay clean; only the fatal error report reaches standard output.
#pragma once

#include <memory>

#include "base/console.h"
#include "driver/terminal.h"

namespace kelvanir {

class SilentConsole final : public Console {
 public:
  explicit SilentConsole(std::unique_ptr<Terminal> output) : output_(std::move(output)) {}

  void clearScreen() override {}
  void moveCursor(int, int) override {}
  void setColours(int, int) override {}
  void setForeground(int) override {}
  void writeText(std::string_view) override {}
  void endLine() override {}
  void present() override {}

  void writeReport(std::string_view bytes) override { output_->write(bytes); }
  bool canWaitForKey() override { return false; }
  void waitForKey() override {}
  void restoreDefaults() override {}

 private:
  std::unique_ptr<Terminal> output_;
};

}  // namespace kelvanir
