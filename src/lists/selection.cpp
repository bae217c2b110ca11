// The conference scan.
#include "lists/selection.h"

#include "bbsdata/conference_record.h"
#include "bbsdata/host_files.h"
#include "bbsdata/supplement.h"
#include "io/record_file.h"
#include "lists/list_files.h"

namespace kelvanir {

Text networkMatchKey(std::string_view key) { return trimRight(capitals(key)); }

ListsWritten selectConferences(FileSystem& fs, const Configuration& configuration,
                               const Caller& caller, const StepMarker& markStep,
                               const SelectionObserver& observe) {
  const Settings& settings = configuration.settings;
  const auto& networks = configuration.networks;
  SupplementLayout layout;
  {
    // Opened only for its record count, and before the lists are created: a failure here leaves
    // earlier list files as they were.
    RecordFile fileAreas =
        openRecordFile(fs, settings.dataDir + kFileAreasName, kFileAreaRecordLength,
                       Location::openFileAreas, Location::openFileAreas);
    layout.fileAreaCount = fileAreas.countRecords();
    fileAreas.close();
  }
  ListFiles lists = openListFiles(fs, networks.size());

  // A conference belongs to the first network whose Key, in capitals and without trailing
  // blanks, equals its network name in capitals; leading blanks count on both sides.
  std::vector<Text> keys;
  keys.reserve(networks.size());
  for (const NetworkEntry& network : networks) keys.push_back(networkMatchKey(network.key));

  const Text conferencesPath = settings.dataDir + kConferencesName;
  RecordFile conferences = openRecordFile(fs, conferencesPath, kConferenceRecordLength,
                                          Location::openConferences, Location::readConferences);
  // Both counts must be in `layout` before the supplement file is built from it. This one also
  // bounds the scan, so records are read from 1 up to the count found here.
  layout.conferenceCount = conferences.countRecords();
  SupplementFile supplement(fs, settings.dataDir, layout);
  for (std::int64_t c = 1; c <= layout.conferenceCount; ++c) {
    markStep(1);
    const ConferenceRecord conference =
        readConferenceRecord(conferences.readRecord(c), conferencesPath, c);
    // Stops at the first match, so of two networks with the same key the earlier gets the
    // conference; k == keys.size() means that none matched.
    std::size_t k = 0;
    while (k < keys.size() && !equalsInCapitals(conference.networkName, keys[k])) ++k;
    const auto seen = [&](ConferenceOutcome outcome) {
      // Networks are reported from 1, leaving 0 for none: a match at k = 0 is reported as 1.
      if (observe) observe({c, &conference, k == keys.size() ? 0 : k + 1, outcome});
    };
    if (k == keys.size()) {
      seen(ConferenceOutcome::noNetwork);
      continue;
    }
    // A conference whose level equals the caller's is still listed.
    if (conference.security > caller.security) {
      seen(ConferenceOutcome::hiddenByLevel);
      continue;
    }
    if (conference.supplementCheck == 1) {
      markStep(2);
      // A caller without a record number from 1 up counts as having no access, and the supplement
      // is not read for him.
      if (caller.recordNumber < 1 || supplement.readAccessFlag(caller.recordNumber, c) == 0) {
        seen(ConferenceOutcome::hiddenByFlag);
        continue;
      }
    }
    seen(ConferenceOutcome::listed);
    const Text line = formatListEntry(conference.name, c, conference.aliasFlag);
    markStep(3);
    lists.writeLine(k + 1, line);
  }
  conferences.close();
  // Closing writes out what is still buffered, so a late write failure is raised here instead of
  // digests being returned for incomplete files.
  lists.close();
  return {lists.written()};
}

std::vector<std::int64_t> ListsWritten::entryCount() const {
  std::vector<std::int64_t> counts;
  counts.reserve(content.size());
  for (const LineDigest& list : content) counts.push_back(list.count);
  return counts;
}

}  // namespace kelvanir
