// Recognising the options and their texts.
#include "app/options.h"

#include <optional>

#include "base/code_page.h"
#include "base/text.h"
#include "driver/program.h"

#ifndef KELVANIR_VERSION
#error "the build passes the project's version as KELVANIR_VERSION"
#endif

namespace kelvanir {
namespace {

// Both readers of the arguments, readCommandLine and asksForCheck, look for this prefix before
// they call optionOf, which would class it as a usage error because it begins with "--". The "="
// belongs to the prefix, so a bare "--user" does not match and ends as an unknown option.
constexpr std::string_view kUserOption = "--user=";

// Classifies one argument by itself. Callers must take out --user=, --show, --quiet, --exit-status
// and --summary first where those are allowed, since any "--" word not named here is a usage
// error.
ProgramOption optionOf(std::string_view argument) {
  if (argument == "--help" || argument == "-h" || argument == "/?") return ProgramOption::help;
  if (argument == "--version") return ProgramOption::version;
  if (argument == "--check" || equalsInCapitals(argument, "/CHECK")) return ProgramOption::check;
  // Has to stand after the exact names, or it would catch --help, --version and --check as well.
  // "--CHECK" ends here, while "-check" has a single dash and falls through to a run.
  if (argument.starts_with("--")) return ProgramOption::usageError;
  return ProgramOption::run;
}

// The enumerators stand in order of precedence after `run`.
void keepStronger(ProgramOption& kept, ProgramOption option) {
  // A plain argument never displaces an option already kept: for "/L --help /L" the kept value
  // goes from run to help and stays there.
  if (kept == ProgramOption::run || (option != ProgramOption::run && option < kept)) {
    kept = option;
  }
}

}  // namespace

// Works in two steps: the loop sorts each argument into flags, caller name and tail, then the
// tests after it judge the combinations. `utf8` tells whether the arguments are UTF-8, which
// matters only for the name in --user=.
CommandLine readCommandLine(const std::vector<std::string>& arguments, bool utf8) {
  CommandLine line;
  // Kept apart from line.option, which holds just one option: with both --help and --check given,
  // one of them is lost there, but the tests below must still know that the check was asked for.
  bool checks = false;
  std::size_t kept = 0;  // arguments in the tail
  // Only the first mistake is kept. "--chek --quiet" reports the unknown option and not that
  // --quiet lacks the check.
  const auto mistake = [&line](std::string text) {
    if (line.mistake.empty()) line.mistake = "kelvanir: " + std::move(text);
  };
  for (const std::string& argument : arguments) {
    const std::string_view view = argument;
    // The name is a value of its own, never part of the tail: a "/L" in it means nothing.
    if (view.starts_with(kUserOption)) {
      const std::string_view name = view.substr(kUserOption.size());
      // Without UTF-8 the bytes are taken as they stand, so only the conversion can leave this
      // empty.
      std::optional<std::string> bytes = utf8 ? codePage437FromUtf8(name) : std::string(name);
      if (line.callerName) {
        mistake(std::string(kUserOption) + " is given twice");
      } else if (!bytes) {
        mistake(argument + ": the name has a character that code page 437 does not have");
      }
      // Set even when the conversion failed, so that a later --user= still counts as the second
      // one. An empty name also counts as given.
      line.callerName = bytes ? std::move(*bytes) : std::string();
      continue;
    }
    // Counts arguments instead of testing whether the tail is empty, so an empty first argument
    // still gets its blank: "" and "/L" give " /L".
    if (kept++ > 0) line.commandTail += ' ';
    line.commandTail += argument;
    // These switches and the two below are already in the tail, but must not reach optionOf, which
    // would call them unknown.
    if (argument == "--show" || argument == "--quiet") {
      (argument == "--show" ? line.show : line.quiet) = true;
      continue;
    }
    if (argument == "--exit-status") {
      line.exitStatus = true;
      continue;
    }
    if (argument == "--summary") {
      line.summary = true;
      continue;
    }
    const ProgramOption option = optionOf(argument);
    if (option == ProgramOption::usageError) mistake("unknown option " + argument);
    checks = checks || option == ProgramOption::check;
    keepStronger(line.option, option);
  }
  // The combinations are tested only after the loop, so the order of the arguments does not
  // matter: "--show --check" is as good as "--check --show".
  if (line.callerName && !checks)
    mistake("--user= is only for the check: give --check or /CHECK too");
  if (line.show && !checks) mistake("--show is only for the check: give --check or /CHECK too");
  if (line.quiet && !checks) mistake("--quiet is only for the check: give --check or /CHECK too");
  // The check's status is its verdict, and its report is what it says.
  if (line.exitStatus && checks) {
    mistake("--exit-status is only for a run: the check's status is its verdict already");
  }
  if (line.summary && checks) mistake("--summary is only for a run: the check reports in full");
  // A run is only ever made for the caller the log names, and /L names the first user.
  if (line.callerName && hasLocalSwitch(line.commandTail)) {
    mistake("--user= and /L both name the caller: give one of them");
  }
  // A mistake outranks whatever option was kept: "--help --show" is refused and does not print the
  // help.
  if (!line.mistake.empty()) line.option = ProgramOption::usageError;
  return line;
}

// Answers from the raw arguments, for when memory ran out and no CommandLine can be relied on. It
// does not judge combinations as readCommandLine does.
bool asksForCheck(std::span<const char* const> arguments) {
  ProgramOption option = ProgramOption::run;
  for (const char* argument : arguments) {
    const std::string_view view = argument;
    // Left in, these would be classed as usage errors and compete with the check for the kept
    // option.
    if (view.starts_with(kUserOption) || view == "--show" || view == "--quiet") continue;
    keepStronger(option, optionOf(view));
  }
  return option == ProgramOption::check;
}

// Picks out just the two switches that shape how a run ends, wherever they stand. The spellings
// must stay the same as in readCommandLine, or a run that ends for lack of memory would ignore
// what was asked.
RunEnding runEndingOf(std::span<const char* const> arguments) {
  RunEnding ending;
  for (const char* argument : arguments) {
    const std::string_view view = argument;
    ending.exitStatus = ending.exitStatus || view == "--exit-status";
    ending.summary = ending.summary || view == "--summary";
  }
  return ending;
}

// The std::string comes first because two string literals cannot be added with +.
std::string versionText() { return std::string("Kelvanir ") + KELVANIR_VERSION + "\n"; }

// One literal joined from many, so each line needs its own "\n". The caller that refuses a command
// line cuts the text at these. The rules it states are those enforced above and have to change
// with them.
std::string usageText() {
  return "Usage: kelvanir [/L] [--exit-status] [--summary]\n"
         "       kelvanir --check [/L | --user=NAME] [--quiet] [--show]\n"
         "       kelvanir --help | --version\n"
         "\n"
         "Builds the display screen MSGALL.BBS that lists the message conferences the caller\n"
         "of the BBS may see: the caller who logged on last in CALLERS.LOG or, with /L, the\n"
         "first user of USERS.DAT. A run asks no questions and ends with exit status 0,\n"
         "also after a failure (2 with --exit-status), which it reports in one line on\n"
         "standard output; on a terminal it then waits for a key (\"Hit any key to\n"
         "return to system\"), never when its input or output is redirected. One run at a\n"
         "time works in a directory: a second one waits for the first to end.\n"
         "\n"
         "Options:\n"
         "  /L               local mode: the first user of USERS.DAT is the caller; in any\n"
         "                   case, anywhere in the command line, also inside an argument\n"
         "                   (/l, /LOCAL, NODE1/LOGON)\n"
         "  --exit-status    a run that ends with a fatal error report ends with exit\n"
         "                   status 2, as batch files (IF ERRORLEVEL 2) and systemd see it\n"
         "  --summary        a run writes one line on standard error as it ends: the date\n"
         "                   and time, the caller, and the lists, conferences and pages\n"
         "                   written, or the report it ended with\n"
         "  --check, /CHECK  read what a run reads and report what it would do, writing\n"
         "                   nothing; exit status 0: no problem, 1: warnings, 2: a run would\n"
         "                   end with a fatal error report, 3: the check could not finish\n"
         "                   its report (memory ran out, standard output cannot be written)\n"
         "  --user=NAME      with the check only: take NAME as the caller, as if NAME had\n"
         "                   logged on last, instead of reading CALLERS.LOG (not with /L)\n"
         "  --quiet          with the check only: print only the warnings, the drop-in for the\n"
         "                   path unit, and where a run would end with a report, the line\n"
         "                   that names its cause and the last line, and nothing else\n"
         "  --show           with the check only: after the report, show the display screen\n"
         "                   that a run would write, as the caller's terminal gets it\n"
         "  --help, -h, /?   show this text and end\n"
         "  --version        show the version and end\n"
         "\n"
         "Any other argument that begins with -- (--CHECK, --chek), --user=, --quiet or\n"
         "--show without the check, --user= with /L, and --exit-status or --summary with\n"
         "the check, is a mistake: it is named on standard error, nothing is done, and the\n"
         "exit status is 64. Every other argument is part of the command line that a run\n"
         "searches for /L: /chek or -check makes a run.\n"
         "\n"
         "Reads KELVAN.CFG in the current directory, and the host BBS files it names:\n"
         "USERS.DAT in UserDir, CALLERS.LOG in LogDir, MCONF.DAT, FAREA.DAT and USERS.SUP in\n"
         "DataDir (a missing USERS.DAT, MCONF.DAT, FAREA.DAT or USERS.SUP is created empty).\n"
         "Writes one list file per network, 1.DAT to 20.DAT, in the current directory, and\n"
         "MSGALL.BBS in ScreenDir.\n"
         "\n"
         "Why is Moderators hidden from MARY JONES, and what does she see?\n"
         "  kelvanir --check --user=\"MARY JONES\" --show\n"
         "\n"
         "More: the README, and the manual page kelvanir(1).\n";
}

}  // namespace kelvanir
