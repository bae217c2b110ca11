// MCONF.DAT: 256-byte records; a conference's number is its record number. Bytes read:
//   offset  0, int16     Security         lowest caller level that may see the conference
//   offset  2, int16     NetworkFlag      0: a local conference, network name "Local"
//   offset 10, int16     SupplementCheck  1: the caller's AccessFlag in USERS.SUP decides too
//   offset 14, int16     AliasFlag        1: the conference allows aliases
//   offset 20, 41 bytes  Name             NUL-terminated
//   offset 61, 41 bytes  NetworkName      NUL-terminated; read only when NetworkFlag is not 0
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/text.h"

namespace kelvanir {

struct ConferenceRecord {
  Text name;
  Text networkName;
  std::int16_t security = 0;
  std::int16_t supplementCheck = 0;
  std::int16_t aliasFlag = 0;
};

// Decodes a whole 256-byte record, the name first and the network name second. A field without
// NUL ends the run with "Illegal function call" at decodeConferenceName or decodeNetworkName;
// its cause names record `number` of `path`, the file as the run opened it.
ConferenceRecord readConferenceRecord(std::span<const std::uint8_t> record, std::string_view path,
                                      std::int64_t number);

}  // namespace kelvanir
