// The run's phases and its end.
#include "driver/program.h"

#include <new>

#include "bbsdata/caller.h"
#include "bbsdata/host_files.h"
#include "config/configuration.h"
#include "driver/fatal_error.h"
#include "driver/panel.h"
#include "io/system_platform.h"
#include "lists/selection.h"
#include "lists/sorting.h"
#include "screen/display_screen.h"

namespace kelvanir {

namespace {

// An interpreter's output appears where the panel left the cursor, in the panel's colours, as
// on a screen that is always redrawn in full.
class HandingOverRunner final : public CommandRunner {
 public:
  HandingOverRunner(CommandRunner& commands, Console& console)
      : commands_(commands), console_(console) {}
  void run(std::string_view command) override {
    console_.handOver();
    commands_.run(command);
  }

 private:
  CommandRunner& commands_;
  Console& console_;
};

}  // namespace

bool hasLocalSwitch(std::string_view commandTail) {
  return findText(capitals(commandTail), "/L") > 0;
}

void runProgram(Platform& platform, std::string_view commandTail) {
  FileSystem& fs = platform.fs;
  Console& console = platform.console;
  showBanner(console);
  const Configuration configuration = loadConfiguration(fs);
  protectHostFiles(fs, configuration.settings);
  const bool localMode = hasLocalSwitch(commandTail);
  const Caller caller = identifyCaller(fs, configuration.settings, localMode);
  const std::vector<std::int64_t> entryCount = selectConferences(
      fs, configuration, caller, [&console](int step) { markStep(console, step); });
  const std::int64_t pageTotal = countDisplayPages(entryCount);
  HandingOverRunner commands(platform.commands, console);
  sortNetworkLists(commands, fs, configuration.settings.sortFlag, configuration.networks.size());
  markStep(console, 4);
  writeDisplayScreen(fs, configuration, pageTotal);
  finishPanel(console);
}

int runToEnd(Platform& platform, std::string_view commandTail) {
  try {
    runProgram(platform, commandTail);
    normalEnd(platform.console);
  } catch (const RunError& error) {
    fatalError(platform.console, error);
  } catch (const std::bad_alloc&) {
    fatalError(platform.console, RunError(ErrorKind::outOfStringSpace, Location::memory));
  } catch (const std::exception&) {
    fatalError(platform.console, RunError(ErrorKind::unprintable, Location::unknown));
  }
  return 0;
}

std::unique_ptr<CommandRunner> chooseCommandRunner(FileSystem& fs,
                                                   const std::optional<std::string>& comspec,
                                                   MessageSink messages) {
  if (comspec) return makeOutsideInterpreter(*comspec);
  constexpr const char* kRootInterpreter = "\\COMMAND.COM";
  if (fs.fileSize(kRootInterpreter)) return makeOutsideInterpreter(kRootInterpreter);
  return std::make_unique<BuiltinInterpreter>(fs, std::move(messages));
}

}  // namespace kelvanir
