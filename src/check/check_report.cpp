// The sections of the check's report, each from what the dry run read and decided.
#include "check/check_report.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/numbers.h"
#include "bbsdata/caller.h"
#include "bbsdata/host_files.h"
#include "bbsdata/user_record.h"
#include "check/board_rereads.h"
#include "check/check_text.h"
#include "check/entry_words.h"
#include "io/files.h"
#include "io/record_file.h"
#include "io/text_input.h"
#include "lists/list_entry.h"
#include "lists/sorting.h"
#include "screen/display_page.h"
#include "screen/display_screen.h"

namespace kelvanir {
namespace {

// Writes the configuration check's report from what a dry run recorded, and derives the exit
// status. CheckReport goes section by section through the settings, directories, caller, networks,
// sorting and display screen, turning recorded openings and facts into sentences. Sections put
// their warnings into the shared report text, and finish prints them together, then gives the
// verdict. Some facts come from reading files again through the dry run's file system. Sections
// past the configuration need settings that were read to the end, and tell by unset optional
// values how far the run came.
std::string lineEndsText(LineEnds ends) { return ends == LineEnds::lf ? "LF" : "CR LF"; }

// The line ends of a CR LF file that holds a LF alone within line `number`, as a run counts
// lines.
std::string mixedLineEndsText(std::int64_t number) {
  return "mixed: CR LF, and LF alone within line " + decimalText(number) + " as a run counts lines";
}

// The report line without its two line ends.
std::string reportLine(std::string_view bytes) {
  std::string line;
  // CR and LF are dropped wherever they stand, so a line end in front of the text goes as well as
  // the one behind it.
  for (const char c : bytes) {
    if (c != '\r' && c != '\n') line.push_back(c);
  }
  return line;
}

// The name field of a user record as a person reads it: up to its first NUL, without the
// trailing blanks.
Text userName(const Text& field) { return trimRight(field.substr(0, field.find('\0'))); }

// The setting must not be empty, since back() of an empty view is undefined; warnAboutSetting
// tests for that before it asks.
bool endsInSeparator(std::string_view setting) {
  const char last = setting.back();
  return last == '\\' || last == '/' || last == ':';
}

// The separator a setting already uses: its last slash or backslash, a backslash when it has
// none, as DOS writes paths.
char separatorOf(std::string_view setting) {
  // The last separator counts when a setting mixes both kinds. C:/BBS gives a slash, and a bare C:
  // gives a backslash.
  const std::size_t at = setting.find_last_of("/\\");
  return at == std::string_view::npos ? '\\' : setting[at];
}

// One row of the directories section: a setting and the files a run looks up by putting their
// names behind it.
struct DirectorySetting {
  const char* name;
  // A pointer to the member of Settings, so that one loop can read a different setting for each
  // row.
  const Text Settings::*value;
  // Must hold at least one name: the first is used to find the directory that the setting leads to
  // and serves as the example in warnings.
  std::vector<const char*> files;
};

// Builds one report for one dry run. It keeps references to the run and the tallies, so both must
// outlive it, and write is meant to be called once, as lines and warnings pile up in report_.
class CheckReport {
 public:
  CheckReport(DryRun& run, const ConferenceTallies& tallies, bool utf8)
      : run_(run), tallies_(tallies), report_(utf8) {}

  CheckResult write() {
    report_.line(
        "Kelvanir configuration check: what a run reads and would do (nothing is written)");
    configurationSection();
    // The sections below reach the settings and networks through this optional value, so they are
    // left out when the configuration was not read to its end.
    if (observer().configuration) {
      directorySections();
      callerSection();
      networkSections();
      sortingSection();
      screenSection();
    }
    return finish();
  }

 private:
  const RunObserver& observer() const { return run_.observer(); }
  // Dereferences the optional configuration without a test; callers must know that it is set.
  const Settings& settings() const { return observer().configuration->settings; }
  const std::vector<NetworkEntry>& networks() const { return observer().configuration->networks; }
  // k counts networks from 1, as the keys of the tally map do.
  const NetworkTally& tally(std::size_t k) const {
    // A network without a tally gets this shared one with its default values. It is static, so the
    // returned reference stays valid.
    static const NetworkTally kNone;
    const auto found = tallies_.networks.find(k);
    return found == tallies_.networks.end() ? kNone : found->second;
  }
  std::string named(const NamedConference& conference) const {
    return conferenceNumberText(conference.number) + " " + report_.quoted(conference.name);
  }

  // What became of one file a run opens, in words; warns when a run would create it.
  std::string fileOutcome(const Text& path, const char* name) {
    const DryRunFileSystem::Opening* opening = run_.files().firstOpening(path);
    if (opening == nullptr) {
      // A bad name is a reason of its own and is tested before the general ones, which would blame
      // the point where the run ended.
      if (isBadFileName(path)) return report_.quoted(path) + " is a bad file name";
      return notOpenedReason(name);
    }
    const std::string shownName = report_.shown(opening->facts.systemName);
    switch (opening->outcome) {
      case DryRunFileSystem::Outcome::found:
        return "found " + shownName + " (" + countText(opening->facts.size, "byte", "bytes") + ")";
      case DryRunFileSystem::Outcome::wouldCreate:
        // The warning is a side effect of asking for the words, so a section asks once for each
        // file.
        report_.warn(std::string(name) + " is not where the settings say: a run creates " +
                     shownName + " empty");
        return "not found: a run creates " + shownName + " empty";
      case DryRunFileSystem::Outcome::wouldWrite:
        // The type was noted with the opening and tells whether the write would make a new file or
        // replace one.
        return "a run writes " + shownName +
               (opening->facts.type == EntryType::missing ? " (a new file)"
                                                          : " (replacing the file there)");
      case DryRunFileSystem::Outcome::failed:
        return shownName + ": a run ends with \"" +
               std::string(errorMessage(opening->failure.kind)) + "\" (" +
               failureWords(opening->failure, opening->detail) + ")";
    }
    // Each case above returns; this serves an outcome value outside the four.
    return {};
  }

  // Goes from the particular reasons to the general one. Local mode is tested before a given name,
  // so it is the reason shown when both apply.
  std::string notOpenedReason(std::string_view name) const {
    if (name == kCallerLogName && observer().localMode) return "not read in local mode (/L)";
    if (name == kCallerLogName && observer().givenCallerName) {
      return "not read: the caller's name is given by --user=";
    }
    // A set entryCount means that the conferences were scanned, so the file was left alone for
    // want of a conference needing it and not because the run ended early.
    if (name == kSupplementName && observer().entryCount) {
      return "not read: no conference the caller may see by level asks for the access flag";
    }
    return "not reached: the run ends before";
  }

  void configurationSection() {
    report_.line();
    report_.line("KELVAN.CFG");
    const DryRunFileSystem::Opening* opening = run_.files().firstOpening(kConfigurationName);
    if (opening == nullptr || opening->outcome == DryRunFileSystem::Outcome::failed) {
      report_.line("  not read: " + fileOutcome(kConfigurationName, kConfigurationName));
      return;
    }
    const ConfigurationFacts& facts = observer().configurationFacts;
    // Points at the first value that holds an LF, or stays null. It points into facts.read, which
    // is not changed here.
    const SettingRead* mixed = nullptr;
    for (const SettingRead& line : facts.read) {
      if (mixed == nullptr && line.value.find('\n') != Text::npos) mixed = &line;
    }
    report_.line(
        "  " + fileOutcome(kConfigurationName, kConfigurationName) + ", line ends " +
        (mixed == nullptr ? lineEndsText(facts.lineEnds) : mixedLineEndsText(mixed->line)));
    for (const SettingRead& line : facts.read) {
      std::string text = column("  line " + decimalText(line.line), 11) + column(line.setting, 14) +
                         report_.quoted(line.value);
      // rfind with start 0 can match only at the front, so this tests for a prefix.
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
    // From here on the settings are needed, so an incomplete configuration ends the section with
    // its cause.
    if (!observer().configuration) {
      report_.line("  cannot be read to its end: " + causeText());
      return;
    }
    const Settings& s = settings();
    for (std::size_t k = 1; k <= networks().size(); ++k) {
      try {
        // Called for its error alone: the line it builds is thrown away, and a title that cannot
        // be used turns into a warning here instead of an ended check.
        static_cast<void>(titleLine(s, k, networks()[k - 1].title));
      } catch (const RunError& error) {
        report_.warn(std::string(error.cause().text()) +
                     ": a run ends when it writes the network's first page; shorten it");
      }
    }
    report_.line("  " + countText(static_cast<std::int64_t>(networks().size()), "network pair",
                                  "network pairs"));
    // The pairs beyond the limit are not in networks(), so this flag is the only sign of them
    // here.
    if (facts.dataAfterLastPair) {
      const std::string most = decimalText(static_cast<std::int64_t>(kMaxNetworks));
      report_.warn("KELVAN.CFG goes on after the " + most + "th network pair: a run uses " + most +
                   " networks and reads nothing further");
    }
  }

  // The cause that the run's line on standard error names, without the program's name.
  std::string causeText() const {
    const std::string line = reportLine(run_.causeLine());
    // Cuts at the first colon and blank, so any later ones stay in the cause. "prog: a: b" gives
    // "a: b", and a line without them is returned whole.
    const std::size_t colon = line.find(": ");
    return colon == std::string::npos ? line : line.substr(colon + 2);
  }

  // Fills up but never cuts: a text wider than its column stays whole and pushes the rest of the
  // line to the right.
  static std::string column(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
  }

  void directorySections() {
    const std::vector<DirectorySetting> directories = {
        {"UserDir", &Settings::userDir, {kUsersName}},
        {"DataDir", &Settings::dataDir, {kFileAreasName, kConferencesName, kSupplementName}},
        {"LogDir", &Settings::logDir, {kCallerLogName}},
        {"ScreenDir", &Settings::screenDir, {kScreenName}},
    };
    report_.line();
    report_.line("Directories");
    for (const DirectorySetting& directory : directories) {
      const Text& setting = settings().*directory.value;
      // The directory is taken from the joined path, not from the setting, because a setting is
      // just put in front of the file name. C:\BBS and USERS.DAT join to C:\BBSUSERS.DAT, which
      // lies in the root and not in C:\BBS.
      const std::string where =
          directoryOf(run_.files().describe(setting + directory.files[0]).systemName);
      const EntryFacts folder = run_.files().describe(where);
      std::string named = where.empty() ? "the current directory" : report_.shown(where);
      if (folder.type != EntryType::directory) named += ", which does not exist";
      report_.line("  " + std::string(directory.name) + " " + report_.quoted(setting) + ": " +
                   named);
      for (const char* file : directory.files) {
        std::string outcome = fileOutcome(setting + file, file);
        const DryRunFileSystem::Opening* opening = run_.files().firstOpening(setting + file);
        // The log is read again only if the run found it and got as far as a caller; before that
        // the line ends in callerFacts may still be the default value.
        if (std::string_view(file) == kCallerLogName && opening != nullptr &&
            opening->outcome == DryRunFileSystem::Outcome::found && observer().caller) {
          const std::optional<MixedLog> mixed = findMixedLog(run_.files(), setting + file);
          outcome += ", line ends " + (mixed ? mixedLineEndsText(mixed->number)
                                             : lineEndsText(observer().callerFacts.logLineEnds));
          if (mixed) warnAboutMixedLog(*mixed);
        }
        report_.line("    " + std::string(file) + ": " + outcome);
      }
      warnAboutSetting(directory.name, setting, directory.files[0]);
    }
    // Comes after the loop because it concerns two directory files together with USERS.SUP, not
    // one setting.
    warnAboutSupplement();
    pathUnitSection();
  }

  void warnAboutMixedLog(const MixedLog& mixed) {
    std::string warning =
        "CALLERS.LOG line " + decimalText(mixed.number) +
        " (as a run counts lines) holds a line that ends in LF alone, while the log's other "
        "lines end in CR LF: a run ends a line only at CR LF there, and reads " +
        report_.quoted(mixed.line) + " as one line";
    const CallerFacts& facts = observer().callerFacts;
    // The two names are compared only when the run took its name from the log. If one line holds
    // "Bob logged off", an LF and "Ann logged on", the run takes everything up to Ann as the name,
    // while the split at the LF gives Ann.
    if (!observer().localMode && !observer().givenCallerName && mixed.lastName) {
      warning += "; it takes " + report_.quoted(facts.callerName) + " for the caller";
      warning += *mixed.lastName == facts.callerName
                     ? ", whom the log's last line names too"
                     : ", while the log's last line names " + report_.quoted(*mixed.lastName);
    }
    report_.warn(warning + "; give every line CR LF");
  }

  // A USERS.SUP whose length is not a whole number of the records that MCONF.DAT and FAREA.DAT
  // give: every user's flags after the first are read from another user's place. Counted as
  // the run counts them, once the run has opened both.
  void warnAboutSupplement() {
    const Text& dataDir = settings().dataDir;
    // True for a file that was found and also for one that a run would create, as its records are
    // then counted as well.
    const auto opened = [this](const Text& path) {
      const DryRunFileSystem::Opening* opening = run_.files().firstOpening(path);
      return opening != nullptr && opening->outcome != DryRunFileSystem::Outcome::failed;
    };
    // If the run did not open both files, it had no record length to work with, and a mismatch
    // would say nothing about it.
    if (!opened(dataDir + kFileAreasName) || !opened(dataDir + kConferencesName)) return;
    const std::optional<SupplementMismatch> mismatch =
        findSupplementMismatch(run_.files(), dataDir);
    if (!mismatch) return;
    report_.warn("USERS.SUP has " + countText(mismatch->size, "byte", "bytes") +
                 ", not a whole number of its records of " +
                 countText(mismatch->recordLength, "byte", "bytes") + " (for the " +
                 decimalText(mismatch->conferenceCount) + " conferences of MCONF.DAT and the " +
                 decimalText(mismatch->fileAreaCount) +
                 " file areas of FAREA.DAT): a run reads each user's access flags where such "
                 "records would be, so a caller may get another user's flags or none");
  }

  // Where LogDir is not the working directory, the path unit that starts a run on each logon
  // must watch the log a run reads, not the one in the working directory.
  void pathUnitSection() {
    const Text& logDir = settings().logDir;
    const std::string log = run_.files().describe(logDir + kCallerLogName).absoluteName;
    // Absolute names are compared, so a LogDir that leads to the working directory in another
    // spelling prints no section.
    if (log == run_.files().describe(kCallerLogName).absoluteName) return;
    report_.line();
    report_.line("The systemd path unit");
    report_.line(
        "  LogDir is not the working directory: a path unit that starts a run when the log "
        "changes must watch the log a run reads; the drop-in for it:");
    report_.line("[Path]");
    // In a systemd drop-in an empty assignment clears the paths listed so far. Without it the next
    // line would add a path, and the unit would go on watching the old one too.
    report_.line("PathChanged=");
    report_.line("PathChanged=" + log);
  }

  void warnAboutSetting(const char* name, const Text& setting, const char* firstFile) {
    // An empty setting puts nothing in front of the file names and needs no advice. Returning here
    // also keeps the calls of endsInSeparator below off an empty text.
    if (setting.empty()) return;
    // There is no return after this warning, so such a setting can also get one of the warnings
    // below.
    if (!kPathsHaveDrives && beginsWithDriveLetter(setting)) {
      report_.warn(std::string(name) + " " + report_.quoted(setting) +
                   " begins with a drive letter, which paths on this system do not have: a run "
                   "takes " +
                   report_.quoted(setting.substr(0, 2)) +
                   " as a directory's name; write the directory as this system names it");
    }
    // Only blanks at the two ends go; those inside a path stay.
    Text corrected = trimRight(trimLeft(setting));
    const std::string separator(1, separatorOf(setting));
    if (corrected != setting) {
      // The proposal gets a separator only if the trimmed text names an existing directory and
      // does not end in one: a setting of /bbs with a blank behind it leads to /bbs/. Otherwise
      // the end may be a file name prefix and is left alone.
      report_.warn(std::string(name) + " " + report_.quoted(setting) +
                   " has blanks before or after it, which are part of every path: write " +
                   report_.quoted(corrected + (!corrected.empty() && !endsInSeparator(corrected) &&
                                                       run_.files().describe(corrected).type ==
                                                           EntryType::directory
                                                   ? separator
                                                   : "")));
      // The proposal above already covers a missing separator, so the test below would only repeat
      // the advice for a text that is to be replaced.
      return;
    }
    // Without a directory of that name, the setting may be a prefix on purpose, and nothing is
    // said.
    if (!endsInSeparator(setting) && run_.files().describe(setting).type == EntryType::directory) {
      report_.warn(std::string(name) + " " + report_.quoted(setting) +
                   " names a directory but does not end in " +
                   (separator == "/" ? "a slash" : "a backslash") + ", so a run reads " +
                   report_.quoted(setting + firstFile) + ": write " +
                   report_.quoted(setting + separator));
    }
  }

  void callerSection() {
    report_.line();
    report_.line("Caller");
    // An unset caller means that the run ended before identification; a caller who was looked for
    // and not found is set, with record number 0.
    if (!observer().caller) {
      report_.line("  not identified: the run ends before (see the last line)");
      return;
    }
    const Caller& caller = *observer().caller;
    const CallerFacts& facts = observer().callerFacts;
    if (observer().localMode) {
      // In local mode identifyCaller leaves the facts untouched, so the name has to be read again
      // from record 1.
      callerName_ = userName(firstUser().name);
      report_.line("  local mode (/L): record 1 of USERS.DAT, " + report_.quoted(callerName_) +
                   ", level " + decimalText(caller.security));
      return;
    }
    const bool given = observer().givenCallerName.has_value();
    if (given) {
      // An empty name is told apart from one that no record contains, since no record is searched
      // for it. callerName_ stays empty, which finish words as nobody.
      if (facts.callerName.empty()) {
        report_.line("  the name given by --user= is empty: nobody is identified");
        return;
      }
      report_.line("  name " + report_.quoted(facts.callerName) +
                   ", given by --user= (CALLERS.LOG is not read)");
    } else {
      // Tested before the empty name, because a log without a logon line leaves the name empty as
      // well and would get the wrong reason.
      if (facts.logLineNumber == 0) {
        report_.line("  no line of CALLERS.LOG holds \"logged on\": nobody is identified");
        report_.warn("CALLERS.LOG names no caller: a run lists only what needs no caller");
        return;
      }
      report_.line("  CALLERS.LOG line " + decimalText(facts.logLineNumber) +
                   " is the last that holds \"logged on\": " + report_.quoted(facts.logLine));
      if (facts.callerName.empty()) {
        report_.line("  the name before \"logged on\" is empty: nobody is identified");
        report_.warn(
            "the last logon line of CALLERS.LOG gives an empty name: nobody is "
            "identified");
        return;
      }
      report_.line("  name " + report_.quoted(facts.callerName));
    }
    // Records count from 1, so 0 means that none matched.
    if (caller.recordNumber > 0) {
      // Keeps the name that was searched for, which may be just a part of the record's name field.
      callerName_ = facts.callerName;
      report_.line("  USERS.DAT record " + decimalText(caller.recordNumber) + " of " +
                   decimalText(facts.userCount) + " holds it in its " +
                   (facts.matchedField == 1 ? "Name" : "SecondName") + " field; level " +
                   decimalText(caller.security));
      return;
    }
    report_.line("  no record of USERS.DAT (" + countText(facts.userCount, "record", "records") +
                 ") contains it: nobody is identified");
    std::string warning =
        "the caller " + report_.quoted(facts.callerName) + " is in no record of USERS.DAT";
    // The exact search has failed at this point, so any record found now differs from the name in
    // letter case. The hint enriches the warning, and the caller still counts as not identified.
    if (const auto hint = recordIgnoringCase(facts.callerName, facts.userCount)) {
      const std::string line = "  record " + decimalText(hint->first) + " (" +
                               report_.quoted(hint->second) +
                               ") holds it without regard to case; the name must be written "
                               "in the same case in " +
                               (given ? "--user=" : "CALLERS.LOG") + " and USERS.DAT";
      report_.line(line);
      warning += "; record " + decimalText(hint->first) + " holds it in other letter case";
    }
    report_.warn(warning);
  }

  // USERS.DAT as the run opens it, through the dry run's file system.
  RecordFile openUsers() { return openUsersFile(run_.files(), settings()); }

  // Read again after the run has read it, so no failure is expected; one gives an empty record.
  UserRecord firstUser() {
    // The record is copied into a UserRecord before users goes out of scope, so the returned names
    // do not depend on its buffer.
    try {
      RecordFile users = openUsers();
      return readUserRecord(users.readRecord(1));
    } catch (const RunError&) {
      return {};
    }
  }

  // The first record whose Name or SecondName holds `name` when a to z are taken as capitals.
  std::optional<std::pair<std::int64_t, Text>> recordIgnoringCase(const Text& name,
                                                                  std::int64_t userCount) {
    try {
      RecordFile users = openUsers();
      const Text wanted = capitals(name);
      // userCount is the count taken during the run, so the search covers the same records as the
      // run's own.
      for (std::int64_t n = 1; n <= userCount; ++n) {
        const UserRecord user = readUserRecord(users.readRecord(n));
        // Name comes before SecondName, the order in which the run's search tries them.
        for (const Text* field : {&user.name, &user.secondName}) {
          // The search looks at the whole 31 bytes, while the returned name is cut at its NUL and
          // trimmed for the reader.
          if (findText(capitals(*field), wanted) > 0) return std::make_pair(n, userName(*field));
        }
      }
    } catch (const RunError&) {
    }
    // Reached as well after a failed read, which merely leaves the hint out.
    return std::nullopt;
  }

  void networkSections() {
    report_.line();
    report_.line("Networks");
    // Unset when the run ended before its conference scan was done; the tallies would then give
    // misleading numbers.
    if (!observer().entryCount) {
      report_.line("  not scanned: the run ends before (see the last line)");
      return;
    }
    if (networks().empty()) report_.line("  none: a run lists no conference");
    for (std::size_t k = 1; k <= networks().size(); ++k) {
      const NetworkEntry& network = networks()[k - 1];
      const NetworkTally& t = tally(k);
      // Passes the count of this one network, so the result is its own pages and not the total.
      // The counts are indexed from 0, hence k - 1, while tally takes k itself.
      const std::int64_t pages = countDisplayPages({(*observer().entryCount)[k - 1]});
      report_.line("  " + std::to_string(k) + " Key " + report_.quoted(network.key) + ": " +
                   countText(t.conferences, "conference", "conferences") + " in MCONF.DAT, " +
                   decimalText(t.listed) + " the caller sees, " + decimalText(t.byLevel) +
                   " hidden by level, " + decimalText(t.byFlag) + " hidden by flag; " +
                   countText(pages, "page", "pages") + " in " + listFileName(std::int64_t(k)));
      // The list of names and the total go in separately, because the list may hold fewer
      // conferences than were counted.
      namedHidden("hidden by level", t.hiddenByLevel, t.byLevel, true);
      namedHidden("hidden by flag", t.hiddenByFlag, t.byFlag, false);
      // Placed after the network's lines, though its warnings appear only in the section that
      // finish prints.
      warnAboutKey(k);
    }
    report_.line();
    report_.line("Conferences that no network takes (listed nowhere)");
    if (tallies_.unclaimed.empty()) report_.line("  none");
    for (const auto& [key, group] : tallies_.unclaimed) {
      report_.line("  network name " + report_.quoted(group.networkName) + ": " +
                   countText(group.count, "conference", "conferences"));
      // No label is needed under the line with the network name, and the level plays no part, so
      // the kind is empty and levels are left out.
      namedHidden("", group.conferences, group.count, false);
    }
  }

  // `withLevel`: each conference with the level it asks for.
  void namedHidden(const std::string& kind, const std::vector<NamedConference>& conferences,
                   std::int64_t total, bool withLevel) {
    const std::string lead = kind.empty() ? "      " : "      " + kind + ": ";
    for (const NamedConference& conference : conferences) {
      report_.line(lead + named(conference) +
                   (withLevel ? " (level " + decimalText(conference.security) + ")" : ""));
    }
    // Tells how many names are missing from the list: a total of 25 with 20 names kept gives "and
    // 5 more".
    if (total > static_cast<std::int64_t>(conferences.size())) {
      report_.line(lead + "and " +
                   decimalText(total - static_cast<std::int64_t>(conferences.size())) + " more");
    }
  }

  void warnAboutKey(std::size_t k) {
    const Text& key = networks()[k - 1].key;
    // Looks only at earlier keys, so of two equal keys the second gets the warning. They are
    // compared in the form used for matching, which lets keys in different spelling count as the
    // same.
    for (std::size_t j = 1; j < k; ++j) {
      if (networkMatchKey(networks()[j - 1].key) == networkMatchKey(key)) {
        report_.warn("Key " + std::to_string(k) + " " + report_.quoted(key) +
                     " is the same network as Key " + std::to_string(j) +
                     ": it never lists anything");
        // Such a key takes no conference, so going on would add a second warning that it matches
        // nothing, with a misleading reason.
        return;
      }
    }
    // front() needs a key with at least one byte, so emptiness is tested first.
    if (!key.empty() && key.front() == ' ') {
      report_.warn("Key " + std::to_string(k) + " " + report_.quoted(key) +
                   " begins with a blank, which must match too");
    }
    if (tally(k).conferences == 0) {
      report_.warn("Key " + std::to_string(k) + " " + report_.quoted(key) +
                   " matches no conference of MCONF.DAT");
    }
  }

  void sortingSection() {
    report_.line();
    report_.line("Sorting");
    const Text& flag = settings().sortFlag;
    // Without sorting there is no interpreter to name, so this branch ends the section.
    if (!asksForSorting(flag)) {
      report_.line("  SortFlag " + report_.quoted(flag) +
                   ": a run leaves the lists in conference number order");
      // Blanks and letter case are taken away just for this guess at the intent: " yes " becomes
      // YES and earns the warning, although a run leaves the lists unsorted either way.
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
    std::string by;
    // Only puts the sorter into words; both report lines below end with them.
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
    // Without a page total the run ended too early, so the line speaks of what SortFlag asks for
    // and not of what a run does.
    if (!observer().pageTotal) {
      report_.line(
          "  not reached: the run ends before it sorts the lists (see the last line); SortFlag "
          "\"1\" asks for sorting by " +
          by);
      return;
    }
    report_.line("  SortFlag \"1\": a run sorts every list by " + by);
  }

  void screenSection() {
    report_.line();
    report_.line("Display screen");
    const Text& screenDir = settings().screenDir;
    // Joined from the setting and the name without a separator, like the other files, so that the
    // lookup finds the run's own opening.
    const Text path = screenDir + kScreenName;
    const DryRunFileSystem::Opening* opening = run_.files().firstOpening(path);
    // Asked of the file system and not of the opening, which is null when the run did not come
    // this far.
    const std::string shownName = report_.shown(run_.files().describe(path).systemName);
    if (opening == nullptr) {
      report_.line("  not reached: the run ends before it writes " + shownName +
                   " (see the last line)");
      return;
    }
    // Worked out before the failure is handled, as both the failure line and the success line end
    // with the state of ScreenDir.
    const EntryType folder = run_.files().describe(screenDir).type;
    const std::string screenDirState =
        "ScreenDir " + report_.quoted(screenDir) +
        (screenDir.empty() ? " (the current directory) " : " ") +
        (folder == EntryType::directory ? "exists" : "does not exist");
    if (opening->outcome == DryRunFileSystem::Outcome::failed) {
      report_.line("  a run cannot write " + shownName + ": " +
                   failureWords(opening->failure, opening->detail) + "; " + screenDirState);
      return;
    }
    report_.line("  a run writes " + shownName + "; " + screenDirState + " and can be written");
    // The screen may have been opened although the run ended before the pages were counted, so the
    // total is tested by itself.
    if (observer().pageTotal) {
      report_.line("  " + countText(*observer().pageTotal, "page", "pages") + " in all");
    }
  }

  // The step, the file and the reason of the failure that ends the run, when a file's (or the
  // interpreter's) is the one.
  void endSection() {
    // An empty fatal report means that the dry run came to its end, and the section is left out.
    if (run_.fatalReport().empty()) return;
    report_.line();
    report_.line("Where a run ends");
    report_.line("  a run says on standard error: " + reportLine(run_.causeLine()));
    const std::optional<FailureSeen>& failure = run_.files().lastFailure();
    const std::string fatal = reportLine(run_.fatalReport());
    // The last failure of the file system need not be the one that ended the run. It is described
    // only if the fatal report begins with the message of its error kind; otherwise the line above
    // must do.
    if (!failure || fatal.rfind(std::string(errorMessage(failure->failure.kind)), 0) != 0) return;
    const EntryFacts& facts = failure->facts;
    // An empty system name stands for the current directory and is shown as a dot.
    report_.line("  " + failure->doing + " " + report_.quoted(failure->path) + ", that is " +
                 report_.shown(facts.systemName.empty() ? "." : facts.systemName) + " (" +
                 report_.shown(facts.absoluteName) +
                 "): " + failureWords(failure->failure, failure->detail));
    report_.line("  " + report_.shown(facts.systemName.empty() ? "." : facts.systemName) + " is " +
                 entryWords(facts, report_));
  }

  // What a run meets only while it runs; the last line holds no verdict on them.
  std::vector<std::string> unknowables() const {
    std::vector<std::string> found;
    for (const DryRunFileSystem::Opening& opening : run_.files().openings()) {
      if (opening.unknowable.empty()) continue;
      const std::string item = report_.shown(opening.facts.systemName) + ": " + opening.unknowable;
      // A file that was opened several times with the same open question is listed once, at the
      // place of its first opening.
      if (std::find(found.begin(), found.end(), item) == found.end()) found.push_back(item);
    }
    const std::optional<FailureSeen>& failure = run_.files().lastFailure();
    // If the interpreter could not even be started, the outcome is already known and does not
    // belong among the open questions.
    const bool startFails = failure && failure->doing == kStartDoing;
    // The configuration is tested first because settings() and networks() dereference it. With no
    // network there is no list to sort, and the built-in sorter leaves nothing open.
    if (observer().configuration && asksForSorting(settings().sortFlag) && !networks().empty() &&
        run_.interpreter().kind != InterpreterChoice::Kind::builtin && !startFails) {
      found.push_back("what the interpreter " + report_.quoted(run_.interpreter().program) +
                      " does with the sort commands");
    }
    return found;
  }

  CheckResult finish() {
    // All warnings must have been given by now. One added further down would still count for the
    // exit status but would not be printed.
    if (report_.hasWarnings()) {
      report_.line();
      report_.line("Warnings");
      for (const std::string& warning : report_.warnings()) report_.line("  " + warning);
    }
    // Fetched once, since the list is printed and also decides the wording and the exit status
    // below.
    const std::vector<std::string> unknown = unknowables();
    report_.line();
    report_.line("Cannot be known before a run");
    report_.line(
        "  whether the disk has room for what a run writes, and whether a limit on file size, "
        "open files or memory is reached while it runs");
    for (const std::string& item : unknown) report_.line("  " + item);
    endSection();
    report_.line();
    // The exit status is 2 when a run would end with an error, 1 when it would finish but there
    // are warnings or open questions, and 0 otherwise. A run without warnings whose sorting is
    // left to an outside interpreter therefore gives 1.
    CheckResult result;
    const std::string unless = ", unless what cannot be known before a run ends it first";
    if (!run_.fatalReport().empty()) {
      // The reservation is added here only if some item was found, while the success line below
      // carries it in any case, since a full disk can stop any run that writes.
      report_.line("A run ends with the report: " + reportLine(run_.fatalReport()) +
                   (unknown.empty() ? "" : unless));
      result.exitStatus = 2;
    } else {
      const auto lists = static_cast<std::int64_t>(networks().size());
      const std::string caller =
          callerName_.empty() ? "nobody (no caller is identified)" : report_.shown(callerName_);
      // Here the fatal report is empty, and the page total is read without a test: a dry run that
      // ends without a report must have set it, along with the configuration.
      report_.line(
          "A run writes " +
          (lists == 0 ? std::string("no list file") : countText(lists, "list file", "list files")) +
          " and a display screen of " + countText(*observer().pageTotal, "page", "pages") +
          " for " + caller + unless + ".");
      result.exitStatus = report_.hasWarnings() || !unknown.empty() ? 1 : 0;
    }
    // Taken last, so the verdict line is part of the text.
    result.report = report_.text();
    return result;
  }

  // Not const, because sections open files again through the run's file system.
  DryRun& run_;
  const ConferenceTallies& tallies_;
  CheckText report_;
  // Set by callerSection and read by finish, so that order must stay. It remains empty when nobody
  // was identified.
  Text callerName_;
};

}  // namespace

CheckResult writeCheckReport(DryRun& run, const ConferenceTallies& tallies, bool utf8) {
  return CheckReport(run, tallies, utf8).write();
}

}  // namespace kelvanir
