// The one rule that decides whether an outside interpreter starts, alike on every system. The
// interpreter's adapter gathers the facts of a program (the system's answer when asked for it,
// its type, its first bytes read through the file system); the same rule decides the start the
// system refused and the start the configuration check predicts.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io/command_runner.h"
#include "io/file_system.h"

namespace kelvanir {

// The first bytes of a program that the rule looks at.
constexpr std::size_t kProgramHeadLength = 256;

// Scripts that name the next in their first line, one in another, as deep as the system follows
// them (Linux: five, then "Too many levels of symbolic links").
constexpr int kMaxScriptDepth = 5;

// What the system tells of a program before it is started.
struct ProgramFacts {
  // The system's failure to find the program or to let the user who asks run it, its kind as
  // the adapter maps the error; none when it may be run.
  Failure found;
  EntryType type = EntryType::missing;
  // Its first bytes, at most kProgramHeadLength; nothing when what it is cannot be seen (the
  // user may run it but not read it, or the system tells programs apart by other means).
  std::optional<std::string> head;
};

// The system's words for the refusals of the rule.
struct StartWords {
  std::string_view notRegular;  // the program is not a regular file
  std::string_view notProgram;  // neither a program the system loads nor a script
  std::string_view tooDeep;     // scripts name scripts deeper than kMaxScriptDepth
};

// How a start that the system refused with `failure` (its kind as the adapter maps the error)
// is reported: "Out of memory" when memory or processes ran out, else "Illegal function call",
// with the system's words.
Failure startRefusal(const Failure& failure);

// Whether `program` (the system's path) starts: it is found and may be run, is a regular file,
// and is a program the system loads or a script whose first line ("#!") names a program that
// starts, at most kMaxScriptDepth scripts deep. `factsOf` gives the facts of each program in
// turn. The detail names the program of a script's first line that fails, if it is one.
StartOutlook decideStart(const std::string& program,
                         const std::function<ProgramFacts(const std::string&)>& factsOf,
                         const StartWords& words);

// The first bytes of `path` as `fs` reads them: nothing when it cannot be opened.
std::optional<std::string> programHead(FileSystem& fs, std::string_view path);

}  // namespace kelvanir
