// The check's report: the directory settings, the files in each, and the path unit.
#include <set>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "bbsdata/host_files.h"
#include "check/check_report_sections.h"
#include "check/entry_words.h"
#include "check/path_unit.h"
#include "io/files.h"
#include "screen/display_screen.h"

namespace kelvanir {
namespace {

// Reports where each directory setting leads, what became of the files a run opens there, and what
// may mislead a run. directorySections drives it in one pass; the warn methods add to a separate
// list, so calling them between lines does not break up the section. Facts come from the dry run's
// recorded openings and from describe, with paths made by putting the setting straight before the
// file name, no separator added. The log's path unit comes last and may add to dropIn_.
bool endsInSeparator(std::string_view setting) {
  // The text must not be empty, as back() needs a last character; warnAboutSetting tests for that
  // before both calls.
  const char last = setting.back();
  return last == '\\' || last == '/' || last == ':';
}

// The separator a setting already uses: its last slash or backslash, a backslash when it has
// none, as DOS writes paths.
char separatorOf(std::string_view setting) {
  const std::size_t at = setting.find_last_of("/\\");
  return at == std::string_view::npos ? '\\' : setting[at];
}

// files must hold at least one name: files[0] is read to find the directory and to show an example
// path.
struct DirectorySetting {
  const char* name;
  const Text Settings::*value;
  std::vector<const char*> files;
};

}  // namespace

void CheckReport::directorySections() {
  const std::vector<DirectorySetting> directories = {
      {"UserDir", &Settings::userDir, {kUsersName}},
      {"DataDir", &Settings::dataDir, {kFileAreasName, kConferencesName, kSupplementName}},
      {"LogDir", &Settings::logDir, {kCallerLogName}},
      {"ScreenDir", &Settings::screenDir, {kScreenFiles.begin(), kScreenFiles.end()}},
  };
  report_.line();
  report_.line("Directories");
  std::set<std::string> warnedDirectories;
  for (const DirectorySetting& directory : directories) {
    const Text& setting = settings().*directory.value;
    // The directory is taken from the first file's full path, not from the setting: data without a
    // separator gives dataUSERS.DAT, which lies in the current directory and not in data.
    const std::string where =
        directoryOf(run_.files().describe(setting + directory.files[0]).systemName);
    const EntryFacts folder = run_.files().describe(where);
    std::string named = where.empty() ? "the current directory" : report_.shown(where);
    if (folder.type != EntryType::directory) named += ", which does not exist";
    report_.line("  " + std::string(directory.name) + " " + report_.quoted(setting) + ": " + named);
    // Each directory that the setting names on the way is looked up like a file, so a twin
    // that differs only by case can be taken in its place. Settings that share a directory
    // are warned of it once.
    for (std::size_t at = setting.find_first_of("\\/"); at != Text::npos;
         at = setting.find_first_of("\\/", at + 1)) {
      // A separator at 0 is the root, with nothing before it to look up. For /bbs/data/ the parts
      // are /bbs and /bbs/data; a last piece with no separator after it is not visited, since it
      // only begins a file name.
      if (at == 0) continue;
      const Text part = setting.substr(0, at);
      const EntryFacts facts = run_.files().describe(part);
      // The set holds systemName rather than the setting's text, so two spellings that lead to the
      // same systemName share one warning. The type is tested first, so a part that is no
      // directory never enters the set.
      if (facts.type == EntryType::directory && warnedDirectories.insert(facts.systemName).second) {
        warnAboutCaseVariants(part, directory.name, facts);
      }
    }
    for (const char* file : directory.files) {
      std::string outcome = fileOutcome(setting + file, file);
      // Copied out: an opening recorded later may move the one found here.
      const DryRunFileSystem::Opening* opening = run_.files().firstOpening(setting + file);
      const bool found = opening != nullptr && opening->outcome == DryRunFileSystem::Outcome::found;
      const std::uint64_t size = found ? opening->facts.size : 0;
      // Facts are kept for an opening of any outcome, so the look for names that differ by case
      // does not depend on the file being found.
      const std::optional<EntryFacts> taken =
          opening != nullptr ? std::optional<EntryFacts>(opening->facts) : std::nullopt;
      if (std::string_view(file) == kCallerLogName && found && observer().caller) {
        const std::optional<MixedLog> mixed = mixedLogOf(observer().callerFacts);
        outcome += ", line ends " + (mixed ? mixedLineEndsText(mixed->number)
                                           : lineEndsText(observer().callerFacts.logLineEnds));
        if (mixed) warnAboutMixedLog(*mixed);
      }
      report_.line("    " + std::string(file) + ": " + outcome);
      if (found) warnAboutRecordLength(file, size);
      if (taken) warnAboutCaseVariants(setting + file, file, *taken);
    }
    warnAboutSetting(directory.name, setting, directory.files[0]);
  }
  warnAboutSupplement();
  pathUnitSection();
}

void CheckReport::warnAboutCaseVariants(const Text& path, std::string_view name,
                                        const EntryFacts& taken) {
  const std::vector<std::string> names = run_.files().namesLike(path);
  if (names.empty()) return;
  const std::string directory = directoryOf(taken.systemName);
  // This needs directory to be the exact start of systemName, separator included; what is left is
  // the name alone.
  const std::string takes = taken.systemName.substr(directory.size());
  std::string listed;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // Three names come out as "a", "b" and "c". The list includes the file the run takes, so two
    // names leave one other to remove, and more than two leave others.
    listed += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + report_.quoted(names[i]);
  }
  report_.warn(
      (directory.empty() ? std::string("the working directory") : report_.shown(directory)) +
      " holds " + listed + ", whose names differ only by case: a run takes " +
      report_.quoted(takes) + " for " + std::string(name) + "; remove or rename the other" +
      (names.size() > 2 ? "s" : ""));
}

void CheckReport::warnAboutRecordLength(std::string_view name, std::uint64_t size) {
  std::uint64_t length = 0;
  const char* what = "";
  if (name == kUsersName) {
    length = kUserRecordLength;
    what = "user";
  } else if (name == kConferencesName) {
    length = kConferenceRecordLength;
    what = "conference";
  } else if (name == kFileAreasName) {
    length = kFileAreaRecordLength;
    what = "file area";
  }
  // length stays 0 for a name without fixed records here, and testing it first keeps % from
  // dividing by zero. An empty file passes. Were length 400, a size of 1000 would give 2 whole
  // records and 200 bytes left out.
  if (length == 0 || size % length == 0) return;
  const auto whole = static_cast<std::int64_t>(size / length);
  const auto rest = static_cast<std::int64_t>(size % length);
  report_.warn(std::string(name) + " has " +
               countText(static_cast<std::int64_t>(size), "byte", "bytes") +
               ", not a whole number of its records of " +
               countText(static_cast<std::int64_t>(length), "byte", "bytes") + ": a run reads " +
               countText(whole, "record", "records") + " and leaves out the last " +
               countText(rest, "byte", "bytes") + ", a " + what +
               " cut short (the file may have been copied while it was written)");
}

void CheckReport::warnAboutMixedLog(const MixedLog& mixed) {
  std::string warning =
      "CALLERS.LOG line " + decimalText(mixed.number) +
      " (as a run counts lines) holds a line that ends in LF alone, while the log's other "
      "lines end in CR LF: a run ends a line only at CR LF there, and reads " +
      report_.quoted(mixed.line) + " as one line";
  const CallerFacts& facts = observer().callerFacts;
  // The log decides who the caller is only outside local mode and when no name was given, so only
  // then can the joined line change the caller.
  if (!observer().localMode && !observer().givenCallerName && mixed.lastName) {
    warning += "; it takes " + report_.quoted(facts.callerName) + " for the caller";
    warning += *mixed.lastName == facts.callerName
                   ? ", whom the log's last line names too"
                   : ", while the log's last line names " + report_.quoted(*mixed.lastName);
  }
  report_.warn(warning + "; give every line CR LF");
}

void CheckReport::warnAboutSupplement() {
  const Text& dataDir = settings().dataDir;
  const auto opened = [this](const Text& path) {
    const DryRunFileSystem::Opening* opening = run_.files().firstOpening(path);
    return opening != nullptr && opening->outcome != DryRunFileSystem::Outcome::failed;
  };
  // Both files are needed, because the length of a supplement record follows from the number of
  // conferences and of file areas. Any outcome but failed counts as opened.
  if (!opened(dataDir + kFileAreasName) || !opened(dataDir + kConferencesName)) return;
  const std::optional<SupplementMismatch> mismatch = findSupplementMismatch(run_.files(), dataDir);
  if (!mismatch) return;
  report_.warn("USERS.SUP has " + countText(mismatch->size, "byte", "bytes") +
               ", not a whole number of its records of " +
               countText(mismatch->recordLength, "byte", "bytes") + " (for the " +
               decimalText(mismatch->conferenceCount) + " conferences of MCONF.DAT and the " +
               decimalText(mismatch->fileAreaCount) +
               " file areas of FAREA.DAT): a run reads each user's access flags where such "
               "records would be, so a caller may get another user's flags or none");
}

// The path unit watches CALLERS.LOG in the working directory. A run that reads the log
// elsewhere, or under another name on disk (callers.log, found without regard to case), needs
// a drop-in that names the file the run opens, as systemd takes a path: from the root, its
// directory resolved (systemd refuses "." and ".."), "%" doubled. In local mode a run never
// opens the log.
void CheckReport::pathUnitSection() {
  const Text logPath = settings().logDir + kCallerLogName;
  if (observer().localMode) return;
  // Without an opening the run did not get as far as the log. A given caller name is the
  // exception: the section goes on without one.
  if (run_.files().firstOpening(logPath) == nullptr && !observer().givenCallerName) return;
  const std::string log = run_.files().describe(logPath).resolvedName;
  const std::string here = run_.files().describe(kCallerLogName).resolvedName;
  if (log.empty() || here.empty()) return;
  // Cuts the file name off by its length and puts the exact one there, so /bbs/callers.log becomes
  // /bbs/CALLERS.LOG. Comparing the log with here itself would miss a log in the working directory
  // whose name is in another case.
  const std::string watched =
      here.substr(0, here.size() - std::string_view(kCallerLogName).size()) + kCallerLogName;
  if (log == watched) return;
  if (const std::optional<std::string> refusal = pathUnitRefusal(log)) {
    report_.warn("the log a run reads, " + report_.shownSystem(log) + ", " + *refusal +
                 ": a systemd path unit cannot name it, so there is no drop-in for one; give "
                 "its directory and name plain characters");
    return;
  }
  report_.line();
  report_.line("The systemd path unit");
  report_.line(
      "  a run reads the log as " + report_.shownSystem(log) +
      ", not as CALLERS.LOG in the working directory: a path unit that starts a run when the "
      "log changes must watch that file; the drop-in for it:");
  const std::string dropIn = pathUnitDropIn(log);
  // The drop-in's last line must end in LF too: otherwise find gives npos, end + 1 wraps to 0 and
  // the loop starts over.
  for (std::size_t start = 0; start < dropIn.size();) {
    const std::size_t end = dropIn.find('\n', start);
    report_.line(std::string_view(dropIn).substr(start, end - start));
    start = end + 1;
  }
  dropIn_ += dropIn;
}

void CheckReport::warnAboutSetting(const char* name, const Text& setting, const char* firstFile) {
  if (setting.empty()) return;
  // No return follows this warning, because the same setting may also have blanks around it or
  // lack its last separator.
  if (!kPathsHaveDrives && beginsWithDriveLetter(setting)) {
    report_.warn(std::string(name) + " " + report_.quoted(setting) +
                 " begins with a drive letter, which paths on this system do not have: a run "
                 "takes " +
                 report_.quoted(setting.substr(0, 2)) +
                 " as a directory's name; write the directory as this system names it");
  }
  Text corrected = trimRight(trimLeft(setting));
  const std::string separator(1, separatorOf(setting));
  if (corrected != setting) {
    report_.warn(std::string(name) + " " + report_.quoted(setting) +
                 " has blanks before or after it, which are part of every path: write " +
                 report_.quoted(corrected + (!corrected.empty() && !endsInSeparator(corrected) &&
                                                     run_.files().describe(corrected).type ==
                                                         EntryType::directory
                                                 ? separator
                                                 : "")));
    return;
  }
  // The setting is a plain prefix, so data and USERS.DAT join to dataUSERS.DAT. If the text names
  // no directory, there is none to propose and no warning.
  if (!endsInSeparator(setting) && run_.files().describe(setting).type == EntryType::directory) {
    report_.warn(
        std::string(name) + " " + report_.quoted(setting) +
        " names a directory but does not end in " + (separator == "/" ? "a slash" : "a backslash") +
        ", so a run " + (std::string_view(firstFile) == kScreenName ? "writes " : "reads ") +
        report_.quoted(setting + firstFile) + ": write " + report_.quoted(setting + separator));
  }
}

}  // namespace kelvanir
