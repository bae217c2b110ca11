// What every platform's runner does once the child has ended.
#include "support/run_program.h"

#include "support/temp_dir.h"

namespace kelvanir::testing {

ProgramRun collectRun(int exitStatus, const std::filesystem::path& outPath,
                      const std::filesystem::path& errPath) {
  ProgramRun run;
  run.exitStatus = exitStatus;
  run.standardOutput = readFile(outPath);
  run.standardError = readFile(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}

}  // namespace kelvanir::testing
