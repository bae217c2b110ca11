// Counting the conferences of the scan.
#include "check/conference_tallies.h"

namespace kelvanir {

// Files each scanned conference under one of two maps, by capitalised network name when no network
// takes it and otherwise by network number, keeping full counts but capped name lists.
void ConferenceTallies::add(const ConferenceSeen& seen) {
  const ConferenceRecord& record = *seen.record;
  const auto named = [&] { return NamedConference{seen.number, record.name, record.security}; };
  if (seen.outcome == ConferenceOutcome::noNetwork) {
    Unclaimed& group = unclaimed[capitals(record.networkName)];
    // A zero count means operator[] has just created the group, so the first spelling seen is the
    // one kept.
    if (group.count == 0) group.networkName = record.networkName;
    ++group.count;
    if (group.conferences.size() < kNamedHidden) group.conferences.push_back(named());
    return;
  }
  NetworkTally& network = networks[seen.network];
  ++network.conferences;
  switch (seen.outcome) {
    case ConferenceOutcome::listed:
      ++network.listed;
      break;
    case ConferenceOutcome::hiddenByLevel:
      ++network.byLevel;
      // The cap limits names only: with kNamedHidden at 10, twelve hidden conferences give byLevel
      // 12 and ten names.
      if (network.hiddenByLevel.size() < kNamedHidden) network.hiddenByLevel.push_back(named());
      break;
    case ConferenceOutcome::hiddenByFlag:
      ++network.byFlag;
      if (network.hiddenByFlag.size() < kNamedHidden) network.hiddenByFlag.push_back(named());
      break;
    case ConferenceOutcome::noNetwork:
      break;
  }
}

}  // namespace kelvanir
