// The program's entry point: the command tail is the arguments joined with single blanks.
#include <cstdlib>
#include <optional>
#include <string>

#include "driver/program.h"
#include "driver/terminal.h"
#include "io/system_platform.h"

int main(int argc, char** argv) {
  std::string commandTail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandTail += ' ';
    commandTail += argv[i];
  }
  auto fs = kelvanir::makeSystemFileSystem();
  auto console = kelvanir::makeSystemConsole();
  std::optional<std::string> comspec;
  if (const char* value = std::getenv("COMSPEC")) comspec = value;
  auto commands = kelvanir::chooseCommandRunner(*fs, comspec, kelvanir::writeErrorLine);
  kelvanir::Platform platform{*fs, *console, *commands};
  return kelvanir::runToEnd(platform, commandTail);
}
