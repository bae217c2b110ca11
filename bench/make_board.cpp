// Writes a synthetic board into a directory, for trying the program by hand:
//   kelvanir_make_board DIR [--conferences N] [--networks N] [--users N] [--caller N]
//                       [--log-lines N] [--supplement PERCENT] [--file-areas N] [--sort on|off]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board.h"

// Turns the command line into a BoardShape and writes that board. Options are read as name and
// value pairs over the default shape, then range-checked before anything touches the disk. Usage
// and range errors return 2; success prints the shape's description.
int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: %s DIR [--conferences N] [--networks N] [--users N] [--caller N]\n"
                 "       [--log-lines N] [--supplement PERCENT] [--file-areas N] [--sort on|off]\n",
                 argv[0]);
    return 2;
  }
  kelvanir::bench::BoardShape shape;
  for (int i = 2; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    const char* value = argv[i + 1];
    // Converted for every option, though --sort compares the text instead. Text that does not
    // start with a number gives 0.
    const long long number = std::atoll(value);
    if (option == "--conferences")
      shape.conferences = number;
    else if (option == "--networks")
      shape.networks = number;
    else if (option == "--users")
      shape.users = number;
    else if (option == "--caller")
      shape.callerRecord = number;
    else if (option == "--log-lines")
      shape.logLines = number;
    else if (option == "--supplement")
      shape.supplementPercent = static_cast<int>(number);
    else if (option == "--file-areas")
      shape.fileAreas = number;
    else if (option == "--sort")
      shape.sorting = std::strcmp(value, "off") != 0;
    else {
      std::fprintf(stderr, "unknown option %s\n", option.c_str());
      return 2;
    }
  }
  // At least one user is needed because the caller defaults to the last one.
  if (shape.networks < 0 || shape.networks > 20 || shape.users < 1 || shape.conferences < 0) {
    std::fprintf(stderr, "networks must be 0 to 20, users at least 1\n");
    return 2;
  }
  // Not ensureBoard: the files are rewritten even when the stamp already matches.
  kelvanir::bench::generateBoard(argv[1], shape);
  std::printf("%s\n", shape.describe().c_str());
  return 0;
}
