// Caller identification: the user for whom the display screen is built. In local mode it is
// the first record of USERS.DAT; otherwise the last logon in CALLERS.LOG names the caller: the
// first USERS.DAT record whose Name or SecondName is that name, else the first whose Name, else
// SecondName, contains it. A name that is empty or blanks (no logon in the log) identifies
// nobody; USERS.DAT is still opened.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"
#include "config/configuration.h"
#include "io/file_system.h"
#include "io/record_file.h"
#include "io/text_input.h"

namespace kelvanir {

struct Caller {
  std::int64_t recordNumber = 0;  // 0 when nobody was identified
  std::int16_t security = 0;
};

// Which rule of the search found the caller.
enum class CallerRule {
  none,      // nobody was found, or local mode took record 1
  sameName,  // a Name or SecondName, as a person reads it, is the caller's name
  contains,  // no record has the name itself: the first field that contains it
};

// What the identification learned, for the check's report and the run's summary line; each
// function of the search fills in what it finds.
struct CallerFacts {
  LineEnds logLineEnds = LineEnds::crLf;
  std::int64_t logLineNumber = 0;  // the CALLERS.LOG line that gave the name, 0 when none did
  Text logLine;
  // The first CALLERS.LOG line that holds a LF, which a log with CR LF line ends keeps in the
  // line; 0 when none does.
  std::int64_t lfLineNumber = 0;
  Text lfLine;
  Text callerName;
  std::int64_t userCount = 0;
  int matchedField = 0;  // of the record found: 1 Name, 2 SecondName; 0 when none was found
  CallerRule rule = CallerRule::none;
  Text recordName;  // the Name of the record taken, as a person reads it; empty when none was
};

// USERS.DAT in UserDir, opened as the run opens it: created when missing, its failures reported
// at openUsers and readUsers.
RecordFile openUsersFile(FileSystem& fs, const Settings& settings);

// What a logon line of CALLERS.LOG holds.
constexpr std::string_view kLogonText = "logged on";

// The name that a line of CALLERS.LOG holding "logged on" at `at` (from 0) gives: the bytes
// before it, less the one character in front of it; empty for a line that begins with it.
Text callerNameOf(std::string_view line, std::size_t at);

// The name before the first "logged on" of the last line holding it, less the one character
// in front of it; empty when no line holds it, and for a line that begins with "logged on".
Text findCallerName(FileSystem& fs, const Settings& settings, CallerFacts& facts);

// True for a caller's name that names nobody: empty, or blanks only, which every blank-padded
// field contains.
bool namesNobody(std::string_view callerName);

// The caller that `callerName` names: the first USERS.DAT record whose Name or SecondName, as a
// person reads it, is `callerName` without its trailing blanks; when no record's is, the first
// whose Name, else SecondName, contains `callerName`; nobody for a name that is empty or
// blanks, which every blank-padded field contains. USERS.DAT is opened (and created) either way.
Caller findCallerRecord(FileSystem& fs, const Settings& settings, const Text& callerName,
                        CallerFacts& facts);

// In local mode record 1; else the record that the log's last logon names.
Caller identifyCaller(FileSystem& fs, const Settings& settings, bool localMode, CallerFacts& facts);

}  // namespace kelvanir
