// The outside interpreter's script.
#include "support/outside_interpreter_posix.h"

#include "support/temp_dir.h"

namespace kelvanir::testing {

// Builds a shell script around `sortBody`, writes it into `dir` and makes it executable. In the
// script, "set -- $2" splits the command after /C into the verb $1 and its operands $2 and $3,
// which the case branches use.
std::filesystem::path writeInterpreterWithSort(const std::filesystem::path& dir,
                                               const std::string& sortBody) {
  const std::filesystem::path interpreter = dir / "interpreter.sh";
  writeFile(interpreter,
            "#!/bin/sh\nset -- $2\ncase \"$1\" in\nRENAME) mv -- \"$2\" \"$3\" ;;\nSORT) " +
                sortBody + " ;;\nDEL) rm -f -- \"$2\" ;;\nesac\n");
  std::filesystem::permissions(interpreter, std::filesystem::perms::all);
  return interpreter;
}

}  // namespace kelvanir::testing
