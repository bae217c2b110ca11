// Conference selection: the conferences of MCONF.DAT that the caller may see, written as
// ListEntry lines into the list file of the first network whose Key matches, and counted.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "bbsdata/caller.h"
#include "bbsdata/conference_record.h"
#include "config/configuration.h"
#include "io/file_system.h"
#include "lists/line_digest.h"

namespace kelvanir {

// Marks status panel step 1 to 4 as the current one.
using StepMarker = std::function<void(int step)>;

// The network name a Key matches: the Key in capitals without trailing blanks. A conference
// belongs to the first network whose match key equals its network name in capitals.
Text networkMatchKey(std::string_view key);

// What became of one conference of the scan, for the configuration check.
enum class ConferenceOutcome {
  noNetwork,      // its network name matches no Key
  listed,         // written to its network's list file
  hiddenByLevel,  // its level is above the caller's
  hiddenByFlag,   // it asks for the supplement test, which the caller fails (or nobody called)
};
struct ConferenceSeen {
  std::int64_t number = 0;
  const ConferenceRecord* record = nullptr;
  std::size_t network = 0;  // 1 .. NetworkCount; 0 for noNetwork
  ConferenceOutcome outcome = ConferenceOutcome::noNetwork;
};
using SelectionObserver = std::function<void(const ConferenceSeen&)>;

// What the scan wrote: the lines of each network's list file as a digest, network 1 first,
// which the sort phase checks the sorted lists against.
struct ListsWritten {
  std::vector<LineDigest> content;
  // EntryCount, one count per network: the lines written to its list.
  std::vector<std::int64_t> entryCount() const;
};

// Creates list files 1.DAT to the last network's file before the first record is read, scans
// MCONF.DAT and returns EntryCount and the content written. Marks step 1 for every record, step
// 2 before every supplement test and step 3 before every line written. A caller who was not
// identified sees no conference that asks for the supplement test; USERS.SUP is then not read.
// `observe`, unless empty, learns what became of every conference.
ListsWritten selectConferences(FileSystem& fs, const Configuration& configuration,
                               const Caller& caller, const StepMarker& markStep,
                               const SelectionObserver& observe);

}  // namespace kelvanir
