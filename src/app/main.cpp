// The program's entry point: an option, or a run whose command tail is the arguments joined
// with single blanks.
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "check/configuration_check.h"
#include "console/terminal.h"
#include "driver/fatal_error.h"
#include "driver/program.h"
#include "io/system_platform.h"

namespace {

int runOrCheck(int argc, char** argv) {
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
  std::optional<std::string> comspec;
  if (const char* value = std::getenv("COMSPEC")) comspec = value;
  const std::string commandTail = kelvanir::commandTail(arguments);
  if (option == kelvanir::ProgramOption::check) {
    auto fs = kelvanir::makeSystemFileSystem();
    const kelvanir::CheckResult check =
        kelvanir::checkConfiguration(*fs, comspec, commandTail, kelvanir::outputUsesUtf8());
    kelvanir::writeOutputText(check.report);
    return check.exitStatus;
  }
  return kelvanir::runOnSystem(commandTail, comspec);
}

}  // namespace

int main(int argc, char** argv) {
  kelvanir::prepareProcess();
  // Memory may run out even before the run starts (the arguments): that is reported too.
  try {
    return runOrCheck(argc, argv);
  } catch (const std::bad_alloc&) {
    kelvanir::writeReportWithoutConsole(
        kelvanir::RunError(kelvanir::ErrorKind::outOfStringSpace, kelvanir::Location::memory));
  }
  return 0;
}
