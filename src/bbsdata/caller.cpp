// Finding the caller in CALLERS.LOG and USERS.DAT.
#include "bbsdata/caller.h"

#include "bbsdata/host_files.h"
#include "bbsdata/user_record.h"
#include "io/record_file.h"
#include "io/text_input.h"

namespace kelvanir {

RecordFile openUsersFile(FileSystem& fs, const Settings& settings) {
  return openRecordFile(fs, settings.userDir + kUsersName, kUserRecordLength, Location::openUsers,
                        Location::readUsers);
}

Text callerNameOf(std::string_view line, std::size_t at) {
  const std::int64_t p = static_cast<std::int64_t>(at) + 1;  // as findText gives it
  // A line that begins with "logged on" names nobody, like one that begins with a blank and
  // "logged on"; taking p - 2 bytes there would end every later run.
  return leftText(line, p <= 1 ? 0 : p - 2, Location::readCallerLog);
}

Text findCallerName(FileSystem& fs, const Settings& settings, CallerFacts& facts) {
  TextInput log = openTextInput(fs, settings.logDir + kCallerLogName, Location::openCallerLog,
                                Location::readCallerLog);
  facts.logLineEnds = log.lineEnds();
  Text callerName;
  if (const auto logon = log.findLastLineWith(kLogonText)) {
    callerName = callerNameOf(logon->line, logon->at);
    facts.logLineNumber = logon->number;
    facts.logLine = logon->line;
  }
  if (const auto& lf = log.firstLineWithLf()) {
    facts.lfLineNumber = lf->number;
    facts.lfLine = lf->line;
  }
  log.close();
  facts.callerName = callerName;
  return callerName;
}

bool namesNobody(std::string_view callerName) { return personalName(callerName).empty(); }

Caller findCallerRecord(FileSystem& fs, const Settings& settings, const Text& callerName,
                        CallerFacts& facts) {
  Caller caller;
  RecordFile users = openUsersFile(fs, settings);
  facts.callerName = callerName;
  // A name of blanks is contained in every blank-padded user name, and the empty name in every
  // name: it identifies nobody, or an unknown caller would be shown the first user's (the
  // sysop's) list.
  const std::string_view wanted = personalName(callerName);
  const std::int64_t userCount = namesNobody(callerName) ? 0 : users.countRecords();
  facts.userCount = userCount;
  // A caller BOB is user BOB, even where an earlier SYSOP BOB contains the name: containing
  // decides only when no record has the name itself, so the scan remembers the first record
  // that contains it and goes on to the end.
  struct Match {
    std::int64_t record = 0;  // 0 while none is found
    int field = 0;            // 1 Name, 2 SecondName
    std::int16_t security = 0;
    Text name;  // the record's Name, as a person reads it
  };
  Match same;
  Match containing;
  const PreparedSearch contained(callerName);
  for (std::int64_t n = 1; n <= userCount; ++n) {
    const std::span<const std::uint8_t> record = users.readRecord(n);
    const UserNames user = viewUserNames(record);
    const int sameField = hasPersonalName(user.name, wanted)         ? 1
                          : hasPersonalName(user.secondName, wanted) ? 2
                                                                     : 0;
    if (sameField != 0) {
      same = {n, sameField, readUserRecord(record).security, Text(personalName(user.name))};
      break;
    }
    if (containing.record == 0) {
      const bool inName = findText(user.name, contained) > 0;
      if (inName || findText(user.secondName, contained) > 0) {
        containing = {n, inName ? 1 : 2, readUserRecord(record).security,
                      Text(personalName(user.name))};
      }
    }
  }
  const Match& found = same.record != 0 ? same : containing;
  if (found.record > 0) {
    caller = {found.record, found.security};
    facts.recordName = found.name;
    facts.matchedField = found.field;
    facts.rule = same.record != 0 ? CallerRule::sameName : CallerRule::contains;
  }
  users.close();
  return caller;
}

Caller identifyCaller(FileSystem& fs, const Settings& settings, bool localMode,
                      CallerFacts& facts) {
  if (localMode) {
    RecordFile users = openUsersFile(fs, settings);
    Caller caller;
    caller.recordNumber = 1;
    const std::span<const std::uint8_t> record = users.readRecord(1);
    caller.security = readUserRecord(record).security;
    facts.recordName = personalName(viewUserNames(record).name);
    users.close();
    return caller;
  }
  const Text callerName = findCallerName(fs, settings, facts);
  return findCallerRecord(fs, settings, callerName, facts);
}

}  // namespace kelvanir
