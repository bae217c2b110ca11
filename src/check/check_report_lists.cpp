// The check's report: the networks and their conferences, the sorting, and the display screen.
#include <string>
#include <vector>

#include "base/numbers.h"
#include "check/check_report_sections.h"
#include "check/entry_words.h"
#include "lists/sorting.h"
#include "screen/display_page.h"
#include "screen/display_screen.h"

namespace kelvanir {

// Reports on the networks, the sorting and the display screen from what the dry run gathered: the
// observer's counts, the conference tallies, the recorded openings and the failed renames. An
// optional count that is not set means the run ended before that step, and the section then says
// so or leaves the number out. Networks are numbered from 1 in tally and in the list file names,
// while the vectors of networks and counts start at 0, hence the k - 1. Details go into the
// report's lines at once, and warnings onto their separate list.
void CheckReport::networkSections() {
  report_.line();
  report_.line("Networks");
  if (!observer().entryCount) {
    report_.line("  not scanned: the run ends before (see the last line)");
    return;
  }
  if (networks().empty()) report_.line("  none: a run lists no conference");
  for (std::size_t k = 1; k <= networks().size(); ++k) {
    const NetworkEntry& network = networks()[k - 1];
    const NetworkTally& t = tally(k);
    // The list handed over holds this one network's count, so the pages are those of its own list
    // and not of all networks together.
    const std::int64_t pages = countDisplayPages({(*observer().entryCount)[k - 1]});
    report_.line("  " + std::to_string(k) + " Key " + report_.quoted(network.key) + ": " +
                 countText(t.conferences, "conference", "conferences") + " in MCONF.DAT, " +
                 decimalText(t.listed) + " the caller sees, " + decimalText(t.byLevel) +
                 " hidden by level, " + decimalText(t.byFlag) + " hidden by flag; " +
                 countText(pages, "page", "pages") + " in " + listFileName(std::int64_t(k)));
    namedHidden("hidden by level", t.hiddenByLevel, t.byLevel, true);
    namedHidden("hidden by flag", t.hiddenByFlag, t.byFlag, false);
    warnAboutKey(k);
    warnAboutShownConferences(k);
  }
  warnAboutStaleLists();
  report_.line();
  report_.line("Conferences that no network takes (listed nowhere)");
  if (tallies_.unclaimed.empty()) report_.line("  none");
  // The name shown is the group's networkName, not the key the group is filed under.
  for (const auto& [key, group] : tallies_.unclaimed) {
    report_.line("  network name " + report_.quoted(group.networkName) + ": " +
                 countText(group.count, "conference", "conferences"));
    namedHidden("", group.conferences, group.count, false);
  }
}

void CheckReport::namedHidden(const std::string& kind,
                              const std::vector<NamedConference>& conferences, std::int64_t total,
                              bool withLevel) {
  // Without a kind the lead is the indent alone, so the names simply stand under the line of their
  // group.
  const std::string lead = kind.empty() ? "      " : "      " + kind + ": ";
  for (const NamedConference& conference : conferences) {
    // Every reason: a conference above the caller's level may ask for the access flag too.
    std::string reasons;
    if (withLevel) {
      reasons = " (level " + decimalText(conference.security) +
                (conference.asksForFlag ? ", and the access flag in USERS.SUP)" : ")");
    }
    report_.line(lead + named(conference) + reasons);
  }
  // conferences may hold fewer than total: with 10 named of 25, the last line says "and 15 more".
  // The casts keep the comparison and the subtraction signed.
  if (total > static_cast<std::int64_t>(conferences.size())) {
    report_.line(lead + "and " +
                 decimalText(total - static_cast<std::int64_t>(conferences.size())) + " more");
  }
}

void CheckReport::warnAboutKey(std::size_t k) {
  const Text& key = networks()[k - 1].key;
  // Only earlier keys are compared, by networkMatchKey and not as typed. If Keys 1, 2 and 3 match
  // alike, Key 1 gets no such warning, and Keys 2 and 3 both name Key 1. The return keeps a
  // repeated key from also being reported as matching no conference.
  for (std::size_t j = 1; j < k; ++j) {
    if (networkMatchKey(networks()[j - 1].key) == networkMatchKey(key)) {
      report_.warn("Key " + std::to_string(k) + " " + report_.quoted(key) +
                   " is the same network as Key " + std::to_string(j) +
                   ": it never lists anything");
      return;
    }
  }
  if (!key.empty() && key.front() == ' ') {
    report_.warn("Key " + std::to_string(k) + " " + report_.quoted(key) +
                 " begins with a blank, which must match too");
  }
  if (tally(k).conferences == 0) {
    report_.warn("Key " + std::to_string(k) + " " + report_.quoted(key) +
                 " matches no conference of MCONF.DAT");
  }
}

void CheckReport::warnAboutShownConferences(std::size_t k) {
  const NetworkTally& t = tally(k);
  const std::string network = " of network " + std::to_string(k);
  // A number whose text is 12345 is quoted as "1234", the part that the caller's screen has room
  // for.
  for (const NamedConference& conference : t.wideNumbers.first) {
    report_.warn("conference " + named(conference) + network +
                 " has a number of more than four digits: the caller's screen shows only its "
                 "first four, " +
                 report_.quoted(conferenceNumberText(conference.number).substr(0, 4)));
  }
  // first holds the conferences to name and count is the number of them all: with 8 named of 30,
  // one more warning speaks for the other 22. The UTF-8 names below are handled alike.
  if (t.wideNumbers.count > static_cast<std::int64_t>(t.wideNumbers.first.size())) {
    report_.warn(
        "and " +
        decimalText(t.wideNumbers.count - static_cast<std::int64_t>(t.wideNumbers.first.size())) +
        " more conferences" + network + " numbered 10000 or more");
  }
  for (const NamedConference& conference : t.utf8Names.first) {
    report_.warn("the name of conference " + named(conference) + network +
                 " holds bytes that read as UTF-8: a caller's terminal shows them as code page "
                 "437 characters; write the name in code page 437");
  }
  if (t.utf8Names.count > static_cast<std::int64_t>(t.utf8Names.first.size())) {
    report_.warn(
        "and " +
        decimalText(t.utf8Names.count - static_cast<std::int64_t>(t.utf8Names.first.size())) +
        " more conferences" + network + " whose names read as UTF-8");
  }
}

void CheckReport::warnAboutStaleLists() {
  const auto configured = static_cast<std::int64_t>(networks().size());
  // Starts one above the last configured network: with 3 of them, at 4. With kMaxNetworks
  // configured the loop has nothing to do.
  for (std::size_t k = networks().size() + 1; k <= kMaxNetworks; ++k) {
    for (const Text& name : {listFileName(k), listFileName(k, ".BAK")}) {
      const EntryFacts facts = run_.files().describe(name);
      // The program's own names are exact: another case is some other file.
      if (facts.type == EntryType::missing || facts.systemName != name) continue;
      report_.warn(name + " is in the working directory, but KELVAN.CFG has " +
                   countText(configured, "network", "networks") +
                   ": it is left from a network that was removed, and a run neither reads nor "
                   "changes it; remove it");
    }
  }
}

void CheckReport::sortingSection() {
  report_.line();
  report_.line("Sorting");
  const Text& flag = settings().sortFlag;
  if (!asksForSorting(flag)) {
    report_.line("  SortFlag " + report_.quoted(flag) +
                 ": a run leaves the lists in conference number order");
    // Looks for a flag that reads like a yes: " 1" is trimmed to 1 and "yes" becomes YES, and both
    // are warned of. A flag such as 0 or NO matches nothing in the list and gets the line above
    // but no warning.
    const Text trimmed = capitals(trimRight(trimLeft(flag)));
    for (const char* meant : {"1", "YES", "Y", "ON", "TRUE"}) {
      if (trimmed == meant) {
        report_.warn("SortFlag " + report_.quoted(flag) +
                     " is not exactly 1, so a run does not sort: write \"1\"");
        break;
      }
    }
    return;
  }
  // Put together before pageTotal is tested, because the line for a run that ends early names the
  // interpreter as well as the line for a run that sorts.
  std::string by;
  switch (run_.interpreter().kind) {
    case InterpreterChoice::Kind::comspec:
      by = "the interpreter COMSPEC names, " + report_.quoted(run_.interpreter().program);
      break;
    case InterpreterChoice::Kind::rootCommand:
      by = report_.quoted(run_.interpreter().program);
      break;
    case InterpreterChoice::Kind::builtin:
      by = "the program's own RENAME, SORT and DEL (no COMSPEC, no \\COMMAND.COM)";
      break;
  }
  if (!observer().pageTotal) {
    report_.line(
        "  not reached: the run ends before it sorts the lists (see the last line); SortFlag "
        "\"1\" asks for sorting by " +
        by);
    return;
  }
  report_.line("  SortFlag \"1\": a run sorts every list by " + by);
  // The messages are the run's own lines, shown for this output, one for each skipped sort.
  const std::vector<SkippedSort>& skipped = observer().skippedSorts;
  // Skip i and message i belong together by position alone, so both must be recorded in the same
  // order. The second bound keeps messages()[i] in range if there are fewer messages than skips.
  for (std::size_t i = 0; i < skipped.size() && i < run_.messages().size(); ++i) {
    const std::string network = decimalText(static_cast<std::int64_t>(skipped[i].network));
    report_.line(
        "  network " + network +
        ": a run skips its sort commands and says on standard error: " + run_.messages()[i]);
    report_.warn(listFileName(skipped[i].network) + " stays unsorted: a run skips network " +
                 network + "'s sort commands (see Sorting), so callers see its conferences in " +
                 "conference number order");
  }
  // A RENAME of the program's own that fails leaves the list as it was written.
  for (const DryRunFileSystem::FailedRename& failed : run_.files().failedRenames()) {
    // The network is found by comparing both names of the failed rename with list k and its
    // backup. A rename of other files matches no k and is passed over.
    for (std::size_t k = 1; k <= networks().size(); ++k) {
      if (failed.from != listFileName(k) || failed.to != listFileName(k, ".BAK")) continue;
      report_.line("  network " + std::to_string(k) + ": its RENAME " + failed.from + " " +
                   failed.to + " fails (" + report_.shownSystem(failed.failure.words()) +
                   "), so a run leaves the list as written");
      report_.warn(failed.from + " stays unsorted: a run's RENAME " + failed.from + " " +
                   failed.to + " fails (" + report_.shownSystem(failed.failure.words()) +
                   "), so callers see its conferences in conference number order");
    }
  }
}

void CheckReport::screenSection() {
  report_.line();
  report_.line("Display screen");
  for (const char* file : kScreenFiles) screenFileLines(settings().screenDir + file);
}

void CheckReport::screenFileLines(const Text& path) {
  const Text& screenDir = settings().screenDir;
  const DryRunFileSystem::Opening* opening = run_.files().firstOpening(path);
  // Taken from describe and not from the opening, so there is a name to show even when the run
  // never opened the file.
  const std::string shownName = report_.shown(run_.files().describe(path).systemName);
  if (opening == nullptr) {
    report_.line("  not reached: the run ends before it writes " + shownName +
                 " (see the last line)");
    return;
  }
  const EntryType folder = run_.files().describe(screenDir).type;
  // Built once for both outcomes: beside a failure it tells whether the directory is there at all,
  // and after a good opening the line goes on to say that it can be written.
  const std::string screenDirState = "ScreenDir " + report_.quoted(screenDir) +
                                     (screenDir.empty() ? " (the current directory) " : " ") +
                                     (folder == EntryType::directory ? "exists" : "does not exist");
  if (opening->outcome == DryRunFileSystem::Outcome::failed) {
    report_.line("  a run cannot write " + shownName + ": " +
                 failureWords(opening->failure, opening->detail, report_) + "; " + screenDirState);
    return;
  }
  report_.line("  a run writes " + shownName + "; " + screenDirState + " and can be written");
  // An opening does not prove that the run got as far as the total, so the total is tested by
  // itself.
  if (observer().pageTotal) {
    report_.line("  " + countText(*observer().pageTotal, "page", "pages") + " in all");
  }
}

}  // namespace kelvanir
