// The program's entry point: an option, or a run whose command tail is the arguments joined
// with single blanks.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "check/configuration_check.h"
#include "driver/options.h"
#include "driver/program.h"
#include "driver/terminal.h"
#include "io/system_platform.h"

int main(int argc, char** argv) {
  kelvanir::prepareProcess();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  auto console = kelvanir::makeSystemConsole();
  switch (kelvanir::chooseOption(arguments)) {
    case kelvanir::ProgramOption::help:
      kelvanir::writeOutputText(kelvanir::usageText());
      return 0;
    case kelvanir::ProgramOption::version:
      kelvanir::writeOutputText(kelvanir::versionText());
      return 0;
    case kelvanir::ProgramOption::check:
    case kelvanir::ProgramOption::run:
      break;
  }
  auto fs = kelvanir::makeSystemFileSystem();
  std::optional<std::string> comspec;
  if (const char* value = std::getenv("COMSPEC")) comspec = value;
  if (kelvanir::chooseOption(arguments) == kelvanir::ProgramOption::check) {
    const kelvanir::CheckResult check = kelvanir::checkConfiguration(
        *fs, comspec, kelvanir::commandTail(arguments), kelvanir::outputUsesUtf8());
    kelvanir::writeOutputText(check.report);
    return check.exitStatus;
  }
  auto commands = kelvanir::chooseCommandRunner(*fs, comspec, kelvanir::writeErrorLine);
  kelvanir::Platform platform{*fs, *console, *commands};
  return kelvanir::runToEnd(platform, kelvanir::commandTail(arguments));
}
