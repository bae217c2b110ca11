// The check: a dry run, its conferences counted, and the report on it.
#include "check/configuration_check.h"

#include "check/conference_tallies.h"
#include "check/dry_run.h"
#include "check/screen_view.h"

namespace kelvanir {

CheckResult checkConfiguration(FileSystem& fs, CommandRunner& interpreter,
                               const std::optional<std::string>& comspec,
                               const CheckRequest& request, RunLock& lock) {
  // Only heldByARun counts as a working run; every other outcome gives false. The lock is let go
  // before the dry run starts.
  const bool runHoldsLock = lock.tryTake().outcome == RunLock::Outcome::heldByARun;
  lock.release();
  DryRun run(fs, interpreter, comspec, request.output);
  const bool utf8 = request.output == OutputCharset::utf8;
  ConferenceTallies tallies;
  // The scan fills tallies through this callback while the phases run, so the report has to come
  // after it.
  run.run(request.commandTail, request.callerName,
          [&tallies](const ConferenceSeen& seen) { tallies.add(seen); });
  CheckResult result = writeCheckReport(run, tallies, utf8, request.argumentsUtf8, runHoldsLock);
  if (request.show) {
    ShownScreen shown = showScreen(run, utf8);
    // The heading joins both texts, while the screen's bytes stay apart from them.
    result.report += shown.heading;
    result.quiet += shown.heading;
    result.screen = std::move(shown.bytes);
  }
  return result;
}

}  // namespace kelvanir
