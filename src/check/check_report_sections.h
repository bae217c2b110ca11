// The check's report as one object with a member for each section; the sections are written
// in files of their own (check_report_*.cpp), each from what the dry run read and decided.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bbsdata/user_record.h"
#include "check/board_rereads.h"
#include "check/check_report.h"
#include "check/check_text.h"
#include "check/conference_tallies.h"
#include "check/dry_run.h"
#include "io/record_file.h"
#include "io/text_input.h"
#include "lists/list_entry.h"

namespace kelvanir {

class CheckReport {
 public:
  CheckReport(DryRun& run, const ConferenceTallies& tallies, bool utf8, bool argumentsUtf8,
              bool runHoldsLock)
      : run_(run),
        tallies_(tallies),
        report_(utf8),
        argumentsUtf8_(argumentsUtf8),
        runHoldsLock_(runHoldsLock) {}

  CheckResult write() {
    report_.line(
        "Kelvanir configuration check: what a run reads and would do (nothing is written)");
    // The check never waits for the run, and the run never waits for the check.
    if (runHoldsLock_) {
      report_.line(
          "A run is working in this directory now: it may change the files while they are "
          "checked");
    }
    configurationSection();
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
  static std::string lineEndsText(LineEnds ends);
  // The line ends of a CR LF file that holds a LF alone within line `number`, as a run counts
  // lines.
  static std::string mixedLineEndsText(std::int64_t number);

  const RunObserver& observer() const { return run_.observer(); }
  const Settings& settings() const { return observer().configuration->settings; }
  const std::vector<NetworkEntry>& networks() const { return observer().configuration->networks; }
  const NetworkTally& tally(std::size_t k) const {
    static const NetworkTally kNone;
    const auto found = tallies_.networks.find(k);
    return found == tallies_.networks.end() ? kNone : found->second;
  }
  std::string named(const NamedConference& conference) const {
    return conferenceNumberText(conference.number) + " " + report_.quoted(conference.name);
  }

  // What became of one file a run opens, in words; warns when a run would create it.
  std::string fileOutcome(const Text& path, const char* name);

  std::string notOpenedReason(std::string_view name) const;

  void configurationSection();

  // The cause that the run's line on standard error names, without the program's name (the run
  // has ended with an error).
  std::string causeText() const;

  static std::string column(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
  }

  void directorySections();

  void warnAboutMixedLog(const MixedLog& mixed);

  // A record file (USERS.DAT, MCONF.DAT, FAREA.DAT) of `size` bytes whose end is no whole
  // record: a run never reads the part, so a user or conference is dropped without a word.
  void warnAboutRecordLength(std::string_view name, std::uint64_t size);

  // Entries of one directory whose names differ from that of `path`, which a run opened as
  // `taken`, only by case: one of them is not the file the sysop meant.
  void warnAboutCaseVariants(const Text& path, std::string_view name, const EntryFacts& taken);

  // A USERS.SUP whose length is not a whole number of the records that MCONF.DAT and FAREA.DAT
  // give: every user's flags after the first are read from another user's place. Counted as
  // the run counts them, once the run has opened both.
  void warnAboutSupplement();

  // Where a run reads another file than CALLERS.LOG in the working directory, the drop-in of
  // the path unit that starts a run on each logon, or why there can be none.
  void pathUnitSection();

  void warnAboutSetting(const char* name, const Text& setting, const char* firstFile);

  void callerSection();

  // The first record whose Name or SecondName holds `name` when a to z are taken as capitals,
  // read again through the dry run's file system.
  std::optional<std::pair<std::int64_t, Text>> recordIgnoringCase(const Text& name,
                                                                  std::int64_t userCount);

  void networkSections();

  // `withLevel`: each conference with the level it asks for.
  void namedHidden(const std::string& kind, const std::vector<NamedConference>& conferences,
                   std::int64_t total, bool withLevel);

  void warnAboutKey(std::size_t k);

  // The listed conferences of network `k` that its page shows other than they are.
  void warnAboutShownConferences(std::size_t k);

  // Lists and backups, named exactly as the program names its own, of networks above the
  // configured ones: left by a network that was removed.
  void warnAboutStaleLists();

  void sortingSection();

  void screenSection();
  // What a run does with `path`, one file of the display screen, as the dry run opened it.
  void screenFileLines(const Text& path);

  // The step, the file and the reason of the failure that ends the run, when a file's (or the
  // interpreter's) is the one.
  void endSection();

  // What a run meets only while it runs; the last line holds no verdict on them.
  std::vector<std::string> unknowables() const;

  // Less room on an output's file system than a run writes there (its lists, the sorted copy
  // of the largest beside its backup, the display screen), less what it empties.
  void warnAboutRoom();

  CheckResult finish();

  DryRun& run_;
  const ConferenceTallies& tallies_;
  CheckText report_;
  bool argumentsUtf8_;  // a --user= name was turned from UTF-8 into code page 437
  bool runHoldsLock_;
  Text callerName_;
  std::string dropIn_;  // the path unit's drop-in, lines ended with LF; empty without one
};

}  // namespace kelvanir
