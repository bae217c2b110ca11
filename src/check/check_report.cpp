// The check's report: the KELVAN.CFG section, how a run ends, and the report put together.
#include "check/check_report.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "base/numbers.h"
#include "bbsdata/host_files.h"
#include "check/check_report_sections.h"
#include "check/check_text.h"
#include "check/entry_words.h"
#include "io/files.h"
#include "lists/sorting.h"
#include "screen/display_page.h"
#include "screen/display_screen.h"

namespace kelvanir {
namespace {

// The report line without its two line ends.
std::string reportLine(std::string_view bytes) {
  // Drops each CR and LF wherever it stands, so that line ends before, within or after the text
  // all go and one report line remains.
  std::string line;
  for (const char c : bytes) {
    if (c != '\r' && c != '\n') line.push_back(c);
  }
  return line;
}

}  // namespace

std::string CheckReport::lineEndsText(LineEnds ends) {
  return ends == LineEnds::lf ? "LF" : "CR LF";
}

std::string CheckReport::mixedLineEndsText(std::int64_t number) {
  return "mixed: CR LF, and LF alone within line " + decimalText(number) + " as a run counts lines";
}

// Words what became of one file from its first opening in the dry run. With no opening, the path
// is either a bad name or was never opened, and then `name` picks the reason. Where a run would
// create the file, the call also adds a warning, so it does more than return text.
std::string CheckReport::fileOutcome(const Text& path, const char* name) {
  const DryRunFileSystem::Opening* opening = run_.files().firstOpening(path);
  if (opening == nullptr) {
    if (isBadFileName(path)) return report_.quoted(path) + " is a bad file name";
    return notOpenedReason(name);
  }
  const std::string shownName = report_.shown(opening->facts.systemName);
  switch (opening->outcome) {
    case DryRunFileSystem::Outcome::found:
      return "found " + shownName + " (" + countText(opening->facts.size, "byte", "bytes") + ")";
    case DryRunFileSystem::Outcome::wouldCreate:
      report_.warn(std::string(name) + " is not where the settings say: a run creates " +
                   shownName + " empty");
      return "not found: a run creates " + shownName + " empty";
    case DryRunFileSystem::Outcome::wouldWrite:
      return "a run writes " + shownName +
             (opening->facts.type == EntryType::missing ? " (a new file)"
                                                        : " (replacing the file there)");
    case DryRunFileSystem::Outcome::failed:
      return shownName + ": a run ends with \"" + std::string(errorMessage(opening->failure.kind)) +
             "\" (" + failureWords(opening->failure, opening->detail, report_) + ")";
  }
  // Reached only by an outcome value that no case names, since each case returns.
  return {};
}

std::string CheckReport::notOpenedReason(std::string_view name) const {
  if (name == kCallerLogName && observer().localMode) return "not read in local mode (/L)";
  if (name == kCallerLogName && observer().givenCallerName) {
    return "not read: the caller's name is given by --user=";
  }
  if (name == kSupplementName && observer().entryCount) {
    return "not read: no conference the caller may see by level asks for the access flag";
  }
  return "not reached: the run ends before";
}

// Leaves early in two cases: when the file was not opened or its opening failed, and when no whole
// configuration came of it. The settings and networks are used only after the second test, so
// checks that need them belong below it.
void CheckReport::configurationSection() {
  report_.line();
  report_.line("KELVAN.CFG");
  const DryRunFileSystem::Opening* opening = run_.files().firstOpening(kConfigurationName);
  if (opening == nullptr || opening->outcome == DryRunFileSystem::Outcome::failed) {
    report_.line("  not read: " + fileOutcome(kConfigurationName, kConfigurationName));
    return;
  }
  // A copy, because the same file system is used again below before these facts are last needed;
  // they then do not depend on `opening` still pointing at a valid entry.
  const EntryFacts taken = opening->facts;
  const ConfigurationFacts& facts = observer().configurationFacts;
  // Points at the first setting whose value holds a LF, which means that the LF did not end the
  // line when the file was read. The pointer leads into facts.read, so that list must stay as it
  // is until the warning below is written.
  const SettingRead* mixed = nullptr;
  for (const SettingRead& line : facts.read) {
    if (mixed == nullptr && line.value.find('\n') != Text::npos) mixed = &line;
  }
  // The order decides the wording: a LF inside a value wins, then the file is read again to look
  // for CR alone, and only then are the recorded line ends used, whose text knows just LF and CR
  // LF.
  report_.line("  " + fileOutcome(kConfigurationName, kConfigurationName) + ", line ends " +
               (mixed != nullptr ? mixedLineEndsText(mixed->line)
                : endsLinesInCrAlone(run_.files(), kConfigurationName)
                    ? std::string("CR")
                    : lineEndsText(facts.lineEnds)));
  warnAboutCaseVariants(kConfigurationName, kConfigurationName, taken);
  for (const SettingRead& line : facts.read) {
    std::string text = column("  line " + decimalText(line.line), 11) + column(line.setting, 14) +
                       report_.quoted(line.value);
    // A search backwards from position 0 can match only at the start, so this tests for a prefix.
    if (line.setting.rfind("Title ", 0) == 0) {
      text += " (" +
              countText(static_cast<std::int64_t>(line.value.size()), "character", "characters") +
              ")";
    }
    report_.line(text);
  }
  if (mixed != nullptr) {
    report_.warn("KELVAN.CFG line " + decimalText(mixed->line) + " (" + mixed->setting +
                 ") holds a line that ends in LF alone, while the file's other lines end in CR "
                 "LF: a run ends a line only at CR LF there, so it reads " +
                 report_.quoted(mixed->value) + " as one line; give every line CR LF");
  }
  // The settings read before the failure are already listed above, which shows how far the reading
  // came.
  if (!observer().configuration) {
    report_.line("  cannot be read to its end: " + causeText());
    return;
  }
  const Settings& s = settings();
  // Titles are numbered from 1 while the vector counts from 0, hence k - 1 below.
  for (std::size_t k = 1; k <= networks().size(); ++k) {
    const Text& title = networks()[k - 1].title;
    const std::string named = "Title " + std::to_string(k) + " " + report_.quoted(title);
    if (readsAsUtf8(title)) {
      report_.warn(named +
                   " holds bytes that read as UTF-8: a caller's terminal shows them as code page "
                   "437 characters; write the title in code page 437");
    }
    try {
      // The bytes of titleCode are part of the line but are not counted as columns: a line of 90
      // bytes with a code of 5 is 85 columns wide.
      const auto width =
          static_cast<std::int64_t>(titleLine(s, k, title).size() - s.titleCode.size());
      if (width > kScreenWidth) {
        report_.warn(named + " is " + decimalText(width) +
                     " columns wide once centred, so it wraps on a caller's screen of " +
                     decimalText(kScreenWidth) + " columns; shorten it to " +
                     decimalText(kScreenWidth) + " characters");
      }
    } catch (const RunError& error) {
      // The title line could not be built. Catching the error for each network turns it into a
      // warning and lets the titles after it be checked too.
      report_.warn(std::string(CauseLine(error.cause(), report_.output()).cause()) +
                   ": a run ends when it writes the network's first page; shorten it");
    }
  }
  report_.line("  " + countText(static_cast<std::int64_t>(networks().size()), "network pair",
                                "network pairs"));
  if (facts.dataAfterLastPair) {
    const std::string most = decimalText(static_cast<std::int64_t>(kMaxNetworks));
    report_.warn("KELVAN.CFG goes on after the " + most + "th network pair: a run uses " + most +
                 " networks and reads nothing further");
  }
}

// Needs a run that ended with an error, as run_.error() is dereferenced without a test.
std::string CheckReport::causeText() const {
  return std::string(CauseLine(*run_.error(), report_.output()).cause());
}

// Adds nothing for a run that ends normally. Otherwise it gives the cause line, and then the entry
// behind it if the last failure seen explains the end.
void CheckReport::endSection() {
  if (!run_.error()) return;
  report_.line();
  report_.line("Where a run ends");
  report_.line("  a run says on standard error: " + reportLine(run_.causeLine()));
  const std::optional<FailureSeen>& failure = run_.files().lastFailure();
  // The failure ended the run when the run's error is of its kind.
  if (!failure || run_.error()->kind() != failure->failure.kind) return;
  // The system name can be empty; "." is shown in its place so that the sentence still names
  // something.
  const EntryFacts& facts = failure->facts;
  report_.line("  " + failure->doing + " " + report_.quoted(failure->path) + ", that is " +
               report_.shown(facts.systemName.empty() ? "." : facts.systemName) + " (" +
               report_.shown(facts.absoluteName) +
               "): " + failureWords(failure->failure, failure->detail, report_));
  // A failed start is described as for a program, any other failure as for a file, since the same
  // entry can be wrong for one use and not the other.
  report_.line("  " + report_.shown(facts.systemName.empty() ? "." : facts.systemName) + " is " +
               entryWords(facts, report_,
                          failure->doing == kStartDoing ? EntryUse::program : EntryUse::file));
}

// Collects the open questions in the order met, each text once. finish() uses the list three
// times: for warnings, for its own section, and to decide whether the last line of a failing run
// is hedged.
std::vector<std::string> CheckReport::unknowables() const {
  std::vector<std::string> found;
  for (const DryRunFileSystem::Opening& opening : run_.files().openings()) {
    if (opening.unknowable.empty()) continue;
    const std::string item = report_.shown(opening.facts.systemName) + ": " + opening.unknowable;
    if (std::find(found.begin(), found.end(), item) == found.end()) found.push_back(item);
  }
  // Only a run that gets as far as the sort commands starts the interpreter.
  const std::optional<FailureSeen>& failure = run_.files().lastFailure();
  // A start that is already known to fail leaves no question about what the interpreter would do.
  const bool startFails = failure && failure->doing == kStartDoing;
  if (observer().pageTotal && asksForSorting(settings().sortFlag) && !networks().empty() &&
      run_.interpreter().kind != InterpreterChoice::Kind::builtin && !startFails) {
    found.push_back("what the interpreter " + report_.quoted(run_.interpreter().program) +
                    " does with the sort commands");
  }
  return found;
}

// Sums for each volume what a run writes and what it frees by emptying files, and warns where the
// free room does not cover the difference.
void CheckReport::warnAboutRoom() {
  struct Room {
    std::string directory;     // of the first output there, as the system names it
    std::string path;          // that output, as the run gives it
    std::uint64_t needed = 0;  // the bytes the run writes there at most
    std::uint64_t freed = 0;   // the bytes of the files that the run empties there
    std::uint64_t largestList = 0;
  };
  // Keyed by volume and not by directory, because outputs in different directories of one volume
  // share its free room.
  std::map<std::uint64_t, Room> rooms;  // by volume
  std::set<std::string> counted;
  const bool sorts = observer().configuration && asksForSorting(settings().sortFlag);
  for (const DryRunFileSystem::Opening& opening : run_.files().openings()) {
    if (opening.outcome != DryRunFileSystem::Outcome::wouldWrite) continue;
    // Other kinds of entry, such as devices, are left out of the sum of disk room.
    if (opening.facts.type != EntryType::regularFile && opening.facts.type != EntryType::missing)
      continue;
    // insert reports false for a path already there, so an output opened more than once is summed
    // once.
    if (!counted.insert(opening.path).second) continue;
    const std::string directory = directoryOf(opening.facts.systemName);
    const EntryFacts folder = run_.files().describe(directory);
    // Without an identity the volume is unknown, and the output cannot be added to any sum.
    if (!folder.identity) continue;
    Room& room = rooms[folder.identity->volume];
    if (room.path.empty()) {
      room.path = opening.path;
      room.directory = directory;
    }
    // The size is that of the content the dry run holds for this path; no content counts as 0
    // bytes.
    const std::string* held = run_.files().heldFile(opening.path);
    const std::uint64_t size = held != nullptr ? held->size() : 0;
    room.needed += size;
    if (opening.facts.type == EntryType::regularFile) room.freed += opening.facts.size;
    // While a list is sorted, its backup and the sorted list are both on the disk.
    if (sorts && opening.path.ends_with(".DAT")) {
      // Only the largest list is added, not their sum, which rests on the lists being sorted one
      // at a time.
      room.largestList = std::max(room.largestList, size);
    }
  }
  for (const auto& [volume, room] : rooms) {
    const std::optional<std::uint64_t> free = run_.files().freeRoom(room.path);
    // With 5000 bytes to write and a largest list of 2000, 7000 are needed. If 1000 are freed and
    // 4000 are free, 5000 is less than 7000 and the warning says 6000 more.
    const std::uint64_t needed = room.needed + room.largestList;
    // No warning is given where the free room cannot be told. Past this test `freed` is below
    // `needed`, so the unsigned subtraction in the message cannot wrap.
    if (!free || *free + room.freed >= needed) continue;
    report_.warn("the file system of " +
                 (room.directory.empty() ? std::string("the working directory")
                                         : report_.shown(room.directory)) +
                 " has " + countText(static_cast<std::int64_t>(*free), "byte", "bytes") +
                 " free for the user who runs the check, less than the " +
                 decimalText(static_cast<std::int64_t>(needed - room.freed)) +
                 " more that a run writes there: a run may end with \"Disk full\"");
  }
}

// The order matters: the room check and the unknown items add their warnings before the "Warnings"
// section is printed. A warning added after that section would reach the quiet text and the exit
// status but not the report.
CheckResult CheckReport::finish() {
  warnAboutRoom();
  const std::vector<std::string> unknown = unknowables();
  for (const std::string& item : unknown) {
    report_.warn(item + " cannot be known before a run");
  }
  if (report_.hasWarnings()) {
    report_.line();
    report_.line("Warnings");
    for (const std::string& warning : report_.warnings()) report_.line("  " + warning);
  }
  report_.line();
  report_.line("Cannot be known before a run");
  report_.line(
      "  whether the disk has room for what a run writes, and whether a limit on memory is "
      "reached while it runs");
  for (const std::string& item : unknown) report_.line("  " + item);
  endSection();
  report_.line();
  CheckResult result;
  for (const std::string& warning : report_.warnings()) result.quiet += warning + "\n";
  result.quiet += dropIn_;
  // A run that ends with a report is hedged only by what it meets before that end; one that
  // ends normally may yet meet a full disk, a limit or memory running out.
  const std::string unless = ", unless what cannot be known before a run ends it first";
  // An error outranks warnings: the status is 2 whether or not there are any.
  if (run_.error()) {
    const std::string last = "A run ends with the report: " + reportLine(run_.fatalReport()) +
                             (unknown.empty() ? "" : unless);
    report_.line(last);
    const std::string cause = reportLine(run_.causeLine());
    // An empty cause is skipped, so that the quiet text gets no blank line.
    if (!cause.empty()) result.quiet += cause + "\n";
    result.quiet += last + "\n";
    result.exitStatus = 2;
  } else {
    const auto lists = static_cast<std::int64_t>(networks().size());
    // callerSection() fills callerName_, so it has to come before finish(); an empty name here
    // means that nobody was identified.
    const std::string caller =
        callerName_.empty() ? "nobody (no caller is identified)" : report_.shown(callerName_);
    // Dereferencing pageTotal relies on a run without an error having counted its pages.
    report_.line(
        "A run writes " +
        (lists == 0 ? std::string("no list file") : countText(lists, "list file", "list files")) +
        " and a display screen of " + countText(*observer().pageTotal, "page", "pages") + " for " +
        caller + unless + ".");
    // Every status 1 comes with its warnings.
    result.exitStatus = report_.hasWarnings() ? 1 : 0;
  }
  // Taken last, so that the closing line is part of the text.
  result.report = report_.text();
  return result;
}

CheckResult writeCheckReport(DryRun& run, const ConferenceTallies& tallies, bool utf8,
                             bool argumentsUtf8, bool runHoldsLock) {
  // The reporter lives for this call only. `run` is not const because the sections still read
  // files through its file system.
  return CheckReport(run, tallies, utf8, argumentsUtf8, runHoldsLock).write();
}

}  // namespace kelvanir
