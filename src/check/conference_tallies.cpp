// Counting the conferences of the scan.
#include "check/conference_tallies.h"

#include "check/check_text.h"

namespace kelvanir {
namespace {

// The first number that a list entry's four columns cannot hold.
constexpr std::int64_t kFirstWideNumber = 10000;

}  // namespace

void NamedConferences::add(NamedConference conference) {
  // Counted before the cap is tested: of twelve conferences added, count ends at 12 while first
  // keeps ten.
  ++count;
  if (first.size() < kNamedHidden) first.push_back(std::move(conference));
}

void ConferenceTallies::add(const ConferenceSeen& seen) {
  const ConferenceRecord& record = *seen.record;
  const auto named = [&] {
    return NamedConference{seen.number, record.name, record.security, record.supplementCheck == 1};
  };
  if (seen.outcome == ConferenceOutcome::noNetwork) {
    // Names that differ only in case share a group. The index creates a new one with count 0,
    // which marks its first conference, whose spelling is kept.
    Unclaimed& group = unclaimed[capitals(record.networkName)];
    if (group.count == 0) group.networkName = record.networkName;
    ++group.count;
    if (group.conferences.size() < kNamedHidden) group.conferences.push_back(named());
    // Leaving here keeps networks free of the entry that its index operator would create for
    // seen.network.
    return;
  }
  NetworkTally& network = networks[seen.network];
  ++network.conferences;
  switch (seen.outcome) {
    case ConferenceOutcome::listed:
      ++network.listed;
      // 9999 still fits and 10000 does not; one conference can enter both this list and the next.
      if (seen.number >= kFirstWideNumber) network.wideNumbers.add(named());
      if (readsAsUtf8(record.name)) network.utf8Names.add(named());
      break;
    case ConferenceOutcome::hiddenByLevel:
      ++network.byLevel;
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
