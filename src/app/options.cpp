// Recognising the options and their texts.
#include "app/options.h"

#include <algorithm>

#include "base/text.h"

#ifndef KELVANIR_VERSION
#error "the build passes the project's version as KELVANIR_VERSION"
#endif

namespace kelvanir {
namespace {

ProgramOption optionOf(std::string_view argument) {
  if (argument == "--help" || argument == "-h" || argument == "/?") return ProgramOption::help;
  if (argument == "--version") return ProgramOption::version;
  if (argument == "--check" || capitals(argument) == "/CHECK") return ProgramOption::check;
  if (argument.starts_with("--")) return ProgramOption::usageError;
  return ProgramOption::run;
}

}  // namespace

CommandLine readCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (i > 0) line.commandTail += ' ';
    line.commandTail += argument;
    const ProgramOption option = optionOf(argument);
    if (option == ProgramOption::usageError && line.mistake.empty()) {
      line.mistake = "kelvanir: unknown option " + argument;
    }
    // The enumerators stand in order of precedence after `run`.
    if (line.option == ProgramOption::run ||
        (option != ProgramOption::run && option < line.option)) {
      line.option = option;
    }
  }
  return line;
}

std::string versionText() { return std::string("Kelvanir ") + KELVANIR_VERSION + "\n"; }

std::string usageText() {
  return "Usage: kelvanir [/L]\n"
         "       kelvanir --check [/L]\n"
         "       kelvanir --help | --version\n"
         "\n"
         "Builds the display screen MSGALL.BBS that lists the message conferences the caller\n"
         "of the BBS may see: the caller who logged on last in CALLERS.LOG or, with /L, the\n"
         "first user of USERS.DAT. A run asks no questions and ends with exit status 0,\n"
         "also after a failure, which it reports in one line on standard output; on a\n"
         "terminal it then waits for a key (\"Hit any key to return to system\"), never\n"
         "when its input or output is redirected.\n"
         "\n"
         "Options:\n"
         "  /L               local mode: the first user of USERS.DAT is the caller (/l, /LOCAL;\n"
         "                   anywhere in the command line)\n"
         "  --check, /CHECK  read what a run reads and report what it would do, writing\n"
         "                   nothing; exit status 0: no problem, 1: warnings, 2: a run would\n"
         "                   end with a fatal error report\n"
         "  --help, -h, /?   show this text and end\n"
         "  --version        show the version and end\n"
         "\n"
         "Any other argument that begins with -- is a mistake: it is named on standard\n"
         "error, nothing is done, and the exit status is 64.\n"
         "\n"
         "Reads KELVAN.CFG in the current directory, and the host BBS files it names:\n"
         "USERS.DAT in UserDir, CALLERS.LOG in LogDir, MCONF.DAT, FAREA.DAT and USERS.SUP in\n"
         "DataDir (a missing USERS.DAT, MCONF.DAT, FAREA.DAT or USERS.SUP is created empty).\n"
         "Writes one list file per network, 1.DAT to 20.DAT, in the current directory, and\n"
         "MSGALL.BBS in ScreenDir.\n"
         "\n"
         "More: the README, and the manual page kelvanir(1).\n";
}

}  // namespace kelvanir
