// The check's report: whom a run takes for the caller, and why.
#include <algorithm>
#include <string>

#include "base/numbers.h"
#include "base/text.h"
#include "bbsdata/caller.h"
#include "bbsdata/user_record.h"
#include "check/check_report_sections.h"

namespace kelvanir {
namespace {

// How a name that names nobody reads.
const char* emptyOrBlanks(const Text& name) { return name.empty() ? "empty" : "blanks only"; }

}  // namespace

// Goes through the cases in order: no caller known, local mode, a name from --user= or from the
// log, then how that name was matched. callerName_ is set only where a user record stands behind
// the caller; on the other paths it is left alone, and finish() takes an empty one as nobody.
void CheckReport::callerSection() {
  report_.line();
  report_.line("Caller");
  if (!observer().caller) {
    report_.line("  not identified: the run ends before (see the last line)");
    return;
  }
  const Caller& caller = *observer().caller;
  const CallerFacts& facts = observer().callerFacts;
  if (observer().localMode) {
    callerName_ = facts.recordName;
    report_.line("  local mode (/L): record 1 of USERS.DAT, " + report_.quoted(callerName_) +
                 ", level " + decimalText(caller.security));
    return;
  }
  const bool given = observer().givenCallerName.has_value();
  if (given) {
    if (namesNobody(facts.callerName)) {
      report_.line(std::string("  the name given by --user= is ") +
                   emptyOrBlanks(facts.callerName) + ": nobody is identified");
      return;
    }
    report_.line("  name " + report_.quoted(facts.callerName) +
                 ", given by --user= (CALLERS.LOG is not read)");
  } else {
    // Tested before the name, because a log without any logon line needs another message than a
    // logon line whose name is empty.
    if (facts.logLineNumber == 0) {
      report_.line("  no line of CALLERS.LOG holds \"logged on\": nobody is identified");
      report_.warn("CALLERS.LOG names no caller: a run lists only what needs no caller");
      return;
    }
    report_.line("  CALLERS.LOG line " + decimalText(facts.logLineNumber) +
                 " is the last that holds \"logged on\": " + report_.quoted(facts.logLine));
    if (namesNobody(facts.callerName)) {
      const std::string what = emptyOrBlanks(facts.callerName);
      report_.line("  the name before \"logged on\" is " + what + ": nobody is identified");
      report_.warn(std::string("the last logon line of CALLERS.LOG gives ") +
                   (facts.callerName.empty() ? "an empty name" : "a name of blanks only") +
                   ": nobody is identified");
      return;
    }
    report_.line("  name " + report_.quoted(facts.callerName));
  }
  // Records count from 1, so a number above 0 means that one was found.
  if (caller.recordNumber > 0) {
    // This is the name that was looked for, not the record's own, which may be longer.
    callerName_ = facts.callerName;
    const std::string field = facts.matchedField == 1 ? "Name" : "SecondName";
    // A name that fills the field needs no warning. With the rule `contains`, "ANN LEE" may have
    // been found inside "JOANN LEE", so the report goes on to warn that a run may take another
    // user for the caller.
    if (facts.rule != CallerRule::contains) {
      report_.line("  USERS.DAT record " + decimalText(caller.recordNumber) + " of " +
                   decimalText(facts.userCount) + " holds it in its " + field + " field; level " +
                   decimalText(caller.security));
      return;
    }
    report_.line("  no record of USERS.DAT is named so; record " +
                 decimalText(caller.recordNumber) + " of " + decimalText(facts.userCount) +
                 " holds it as part of its " + field + " field; level " +
                 decimalText(caller.security));
    report_.warn("the caller " + report_.quoted(facts.callerName) +
                 " is found only as part of a longer name: a run takes USERS.DAT record " +
                 decimalText(caller.recordNumber) + ", " + report_.quoted(facts.recordName) +
                 ", level " + decimalText(caller.security) +
                 ", and shows that user's conferences; give the caller a record of that name");
    return;
  }
  report_.line("  no record of USERS.DAT (" + countText(facts.userCount, "record", "records") +
               ") contains it: nobody is identified");
  std::string warning =
      "the caller " + report_.quoted(facts.callerName) + " is in no record of USERS.DAT";
  // Reached only after the run's own search found nothing, so a hit here points to a difference in
  // letter case, such as "Ann Lee" against "ANN LEE".
  if (const auto hint = recordIgnoringCase(facts.callerName, facts.userCount)) {
    const std::string line = "  record " + decimalText(hint->first) + " (" +
                             report_.quoted(hint->second) +
                             ") holds it without regard to case; the name must be written "
                             "in the same case in " +
                             (given ? "--user=" : "CALLERS.LOG") + " and USERS.DAT";
    report_.line(line);
    warning += "; record " + decimalText(hint->first) + " holds it in other letter case";
  }
  // The cast matters where char is signed: byte 129 would otherwise compare as -127 and be missed.
  // The hint is left out when the arguments were converted from UTF-8.
  if (given && !argumentsUtf8_ &&
      std::any_of(facts.callerName.begin(), facts.callerName.end(),
                  [](char c) { return static_cast<unsigned char>(c) >= 128; })) {
    warning +=
        "; the name given by --user= holds bytes from 128, which were taken as they are, since "
        "the locale is not UTF-8: give the name in a UTF-8 locale, or in code page 437";
  }
  report_.warn(warning);
}

// Compares in capitals from record 1 up to `userCount` and returns the first hit with its record
// number, trying Name before SecondName. The wanted text may stand anywhere in the field, but the
// name returned is without its padding.
std::optional<std::pair<std::int64_t, Text>> CheckReport::recordIgnoringCase(
    const Text& name, std::int64_t userCount) {
  try {
    // USERS.DAT is opened again through the dry run's file system, so this reading goes the same
    // way as the run's.
    RecordFile users = openUsersFile(run_.files(), settings());
    const Text wanted = capitals(name);
    for (std::int64_t n = 1; n <= userCount; ++n) {
      const UserRecord user = readUserRecord(users.readRecord(n));
      for (const Text* field : {&user.name, &user.secondName}) {
        if (findText(capitals(*field), wanted) > 0)
          return std::make_pair(n, Text(personalName(*field)));
      }
    }
  } catch (const RunError&) {
  }
  // The hint is an extra: a file that cannot be opened or read here gives none, and the report
  // goes on. The same value means that no record matched.
  return std::nullopt;
}

}  // namespace kelvanir
