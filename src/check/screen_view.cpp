// Laying the display screen out again from sorted lists, and converting it for the terminal.
#include "check/screen_view.h"

#include <algorithm>

#include "base/code_page.h"
#include "check/check_text.h"
#include "check/memory_files.h"
#include "lists/builtin_interpreter.h"
#include "lists/list_entry.h"
#include "lists/sorting.h"
#include "screen/display_screen.h"

namespace kelvanir {
namespace {

// The lists of the dry run sorted by the program's own RENAME, SORT and DEL, in memory, and
// the screen written from them by the run's own code. A network whose commands the dry run
// skipped keeps its list unsorted, as a run leaves it.
std::string sortedScreen(DryRun& run) {
  const Configuration& configuration = *run.observer().configuration;
  MemoryFileSystem lists;
  for (std::size_t k = 1; k <= configuration.networks.size(); ++k) {
    const Text list = listFileName(k);
    if (const std::string* bytes = run.files().heldFile(list)) lists.put(list, *bytes);
  }
  // The lines as the run wrote them, which the sorted lists are checked against.
  std::vector<LineDigest> written;
  for (std::size_t k = 1; k <= configuration.networks.size(); ++k) {
    written.push_back(digestLines(lists, listFileName(k)).value_or(LineDigest{}));
  }
  BuiltinInterpreter sort(lists, [](std::string_view) {});
  const std::vector<SkippedSort>& skipped = run.observer().skippedSorts;
  for (std::size_t k = 1; k <= written.size(); ++k) {
    const bool skips = std::any_of(skipped.begin(), skipped.end(),
                                   [k](const SkippedSort& sort) { return sort.network == k; });
    if (!skips) (void)sortNetworkList(sort, lists, k, written);
  }
  writeDisplayScreen(lists, configuration, *run.observer().pageTotal);
  const std::string* screen = lists.find(configuration.settings.screenDir + kScreenName);
  return screen != nullptr ? *screen : std::string();
}

}  // namespace

std::string screenForTerminal(std::string_view screen, bool utf8) {
  if (!utf8) return std::string(screen);
  std::string out;
  out.reserve(screen.size() + screen.size() / 2);
  for (const char c : screen) appendCodePage437(out, static_cast<unsigned char>(c));
  return out;
}

ShownScreen showScreen(DryRun& run, bool utf8) {
  ShownScreen shown;
  const RunObserver& seen = run.observer();
  if (!seen.screenWritten) {
    shown.heading = "\nNo display screen to show: a run ends before it has written one.\n";
    return shown;
  }
  const Settings& settings = seen.configuration->settings;
  const Text path = settings.screenDir + kScreenName;
  const CheckText text(utf8);
  const DryRunFileSystem::Opening* opening = run.files().firstOpening(path);
  shown.heading = "\nThe display screen " +
                  text.shown(opening != nullptr ? opening->facts.systemName : path) +
                  " as a run writes it (" + countText(*seen.pageTotal, "page", "pages") + ")";
  std::string screen;
  const InterpreterChoice& interpreter = run.interpreter();
  // The program's own commands ran in the dry run as in a run: its screen is the run's.
  if (!asksForSorting(settings.sortFlag) || interpreter.kind == InterpreterChoice::Kind::builtin) {
    if (const std::string* held = run.files().heldFile(path)) screen = *held;
  } else {
    shown.heading +=
        ", its lists in the order of the program's own SORT; a run sorts them "
        "with " +
        text.quoted(interpreter.program) + ", whose order may differ";
    // The dry run has laid out the same lines once already, so this cannot fail where it
    // did not; a failure is still shown rather than let out of the check.
    try {
      screen = sortedScreen(run);
    } catch (const RunError& error) {
      shown.heading += ", cannot be laid out again from the sorted lists: \"" +
                       std::string(errorMessage(error.kind())) + "\".\n";
      return shown;
    }
  }
  shown.heading += ":\n";
  shown.bytes = screenForTerminal(screen, utf8);
  return shown;
}

}  // namespace kelvanir
