// What the dry run's scan of MCONF.DAT made of the conferences: per network how many it lists
// and hides, and the conferences that no network takes, the first few of each kind by name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "base/text.h"
#include "lists/selection.h"

namespace kelvanir {

// Conferences named one by one per network and kind, before "and N more".
constexpr std::size_t kNamedHidden = 10;

struct NamedConference {
  std::int64_t number = 0;
  Text name;
  std::int64_t security = 0;
  bool asksForFlag = false;  // its SupplementCheck is 1: the caller's AccessFlag decides too
};

// The first kNamedHidden conferences of one kind, and how many there are.
struct NamedConferences {
  std::int64_t count = 0;
  std::vector<NamedConference> first;
  void add(NamedConference conference);
};

struct NetworkTally {
  std::int64_t conferences = 0;
  std::int64_t listed = 0;
  std::int64_t byLevel = 0;
  std::int64_t byFlag = 0;
  std::vector<NamedConference> hiddenByLevel;  // the first kNamedHidden
  std::vector<NamedConference> hiddenByFlag;
  // Listed conferences that a caller's screen shows wrongly: a number of five digits or more,
  // of which a page shows the first four; a name whose bytes read as UTF-8, which a caller's
  // terminal shows as code page 437.
  NamedConferences wideNumbers;
  NamedConferences utf8Names;
};

struct Unclaimed {
  Text networkName;  // as the first such conference writes it
  std::int64_t count = 0;
  std::vector<NamedConference> conferences;  // the first kNamedHidden
};

struct ConferenceTallies {
  std::map<std::size_t, NetworkTally> networks;  // by network number, from 1
  std::map<Text, Unclaimed> unclaimed;           // by network name in capitals

  // Counts one conference of the scan.
  void add(const ConferenceSeen& seen);
};

}  // namespace kelvanir
