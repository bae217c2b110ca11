// The program's entry point: an option, or a run whose command tail is the arguments joined
// with single blanks.
#include <cstdlib>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"
#include "base/memory_shortage.h"
#include "base/shown_text.h"
#include "check/configuration_check.h"
#include "console/terminal.h"
#include "driver/fatal_error.h"
#include "driver/program.h"
#include "io/system_platform.h"

namespace {

// A usage error's line and the usage go to standard error, so that nothing reading standard
// output takes them for a report or a check. The line quotes the argument, which is the
// system's text (in the locale's characters), shown so that none of it acts on the terminal.
int refuse(const std::string& mistake) {
  kelvanir::writeErrorLine(
      kelvanir::shownText(mistake, kelvanir::TextSource::system, kelvanir::standardErrorCharset()));
  const std::string usage = kelvanir::usageText();
  for (std::size_t start = 0; start < usage.size();) {
    const std::size_t end = usage.find('\n', start);
    kelvanir::writeErrorLine(std::string_view(usage).substr(start, end - start));
    start = end == std::string::npos ? usage.size() : end + 1;
  }
  return kelvanir::kUsageErrorStatus;
}

// A check that cannot finish its report says why in one line and gives no verdict.
int cannotFinishCheck(std::string_view why) {
  kelvanir::writeErrorLine(why);
  return kelvanir::kCheckCannotFinishStatus;
}

constexpr std::string_view kCheckOutOfMemory =
    "kelvanir: the check cannot finish its report: memory ran out";

// Memory ran out before the command line could be read, or while nothing but the end of the
// program could handle it: a check cannot finish, a run ends with the memory report as asked.
// Reads the arguments without allocating.
int endOutOfMemory(std::span<const char* const> arguments) {
  if (kelvanir::asksForCheck(arguments)) return cannotFinishCheck(kCheckOutOfMemory);
  return kelvanir::endWithoutConsole(kelvanir::memoryError(), kelvanir::runEndingOf(arguments),
                                     kelvanir::standardErrorCharset());
}

int runOrCheck(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const bool utf8Arguments = kelvanir::argumentsUseUtf8();
  const kelvanir::CommandLine line = kelvanir::readCommandLine(arguments, utf8Arguments);
  if (line.option == kelvanir::ProgramOption::usageError) return refuse(line.mistake);
  if (line.option == kelvanir::ProgramOption::help) {
    kelvanir::writeOutputText(kelvanir::usageText());
    return 0;
  }
  if (line.option == kelvanir::ProgramOption::version) {
    kelvanir::writeOutputText(kelvanir::versionText());
    return 0;
  }
  std::optional<std::string> comspec;
  if (const char* value = std::getenv("COMSPEC")) comspec = value;
  if (line.option == kelvanir::ProgramOption::check) {
    auto fs = kelvanir::makeSystemFileSystem();
    // The interpreter a run would choose; the check only asks whether it could start.
    auto interpreter = kelvanir::chooseCommandRunner(*fs, comspec, kelvanir::writeErrorLine);
    const kelvanir::CheckRequest request{line.commandTail, line.callerName,
                                         line.show,        line.quiet,
                                         utf8Arguments,    kelvanir::standardOutputCharset()};
    const kelvanir::CheckResult check = kelvanir::checkConfiguration(
        *fs, *interpreter, comspec, request, *kelvanir::makeWorkingDirectoryLock());
    // A shortage that something on the way survived may still have changed what was found.
    if (kelvanir::memoryHasRunOut()) return cannotFinishCheck(kCheckOutOfMemory);
    // A closed standard output was opened on the null device, where the report reaches no one.
    if (kelvanir::standardOutputWasClosed() ||
        !kelvanir::writeOutputText(request.quiet ? check.quiet : check.report) ||
        !kelvanir::writeOutputBytes(check.screen)) {
      return cannotFinishCheck(
          "kelvanir: the check cannot finish its report: standard output cannot be written");
    }
    return check.exitStatus;
  }
  return kelvanir::runOnSystem(
      line.commandTail, comspec,
      kelvanir::RunEnding{.exitStatus = line.exitStatus, .summary = line.summary});
}

}  // namespace

int main(int argc, char** argv) {
  kelvanir::prepareProcess();
  const std::span<const char* const> arguments(argv + (argc > 0 ? 1 : 0),
                                               static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
  // So short of memory that the runtime may have had no room for its pool of exceptions, a
  // failure later could not even be reported: the run ends here, before it has touched a file.
  if (!kelvanir::watchMemory()) return endOutOfMemory(arguments);
  // Memory may run out even before the run starts (the arguments): that is reported too.
  try {
    return runOrCheck(argc, argv);
  } catch (const std::bad_alloc&) {
    return endOutOfMemory(arguments);
  }
}
