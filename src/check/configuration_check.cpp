// The check: a dry run, its conferences counted, and the report on it.
#include "check/configuration_check.h"

#include "check/conference_tallies.h"
#include "check/dry_run.h"

namespace kelvanir {

CheckResult checkConfiguration(FileSystem& fs, const std::optional<std::string>& comspec,
                               std::string_view commandTail, bool utf8) {
  DryRun run(fs, comspec);
  ConferenceTallies tallies;
  run.run(commandTail, [&tallies](const ConferenceSeen& seen) { tallies.add(seen); });
  return writeCheckReport(run, tallies, utf8);
}

}  // namespace kelvanir
