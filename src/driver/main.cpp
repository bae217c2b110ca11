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
  // This must precede the first output, since it changes how the standard streams treat line ends.
  kelvanir::prepareProcess();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const kelvanir::ProgramOption option = kelvanir::chooseOption(arguments);
  if (option == kelvanir::ProgramOption::help) {
    kelvanir::writeOutputText(kelvanir::usageText());
    return 0;
  }
  if (option == kelvanir::ProgramOption::version) {
    kelvanir::writeOutputText(kelvanir::versionText());
    return 0;
  }
  auto fs = kelvanir::makeSystemFileSystem();
  // Stays without a value when COMSPEC is not set, which is what lets chooseInterpreter go on to
  // its other choices.
  std::optional<std::string> comspec;
  if (const char* value = std::getenv("COMSPEC")) comspec = value;
  const std::string commandTail = kelvanir::commandTail(arguments);
  // The check is answered before makeSystemConsole is called, so it draws no banner or panel, and
  // its own exit status is passed on.
  if (option == kelvanir::ProgramOption::check) {
    const kelvanir::CheckResult check =
        kelvanir::checkConfiguration(*fs, comspec, commandTail, kelvanir::outputUsesUtf8());
    kelvanir::writeOutputText(check.report);
    return check.exitStatus;
  }
  auto console = kelvanir::makeSystemConsole();
  auto commands = kelvanir::chooseCommandRunner(*fs, comspec, kelvanir::writeErrorLine);
  kelvanir::Platform platform{*fs, *console, *commands};
  // A run gives 0 even after a reported fatal error.
  return kelvanir::runToEnd(platform, commandTail);
}
