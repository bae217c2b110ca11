// A network list file holds one ListEntry line per listed conference, each ended with CR LF:
//   columns  1-33  the name, padded with blanks; 33 or more characters: the first 32 and a blank
//                  (a CR, LF or byte 26 in the name is written as a blank)
//   columns 34-37  the conference number, zero-padded to 4 digits (more digits make it longer)
//   columns 38-44  "<ALIAS>" when AliasFlag is 1, else seven blanks
// The file of network k is named by k in decimal followed by ".DAT", in the current directory.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/text.h"

namespace kelvanir {

// The layout of a list line; the display screen cuts the lines back into these columns by
// position alone.
constexpr std::size_t kNameColumnWidth = 33;
constexpr std::size_t kNumberColumnWidth = 4;  // the fewest digits of a number
constexpr std::string_view kAliasMark = "<ALIAS>";
constexpr std::size_t kAliasColumnWidth = kAliasMark.size();

// A conference number as its list entry writes it: zero-padded to kNumberColumnWidth digits.
Text conferenceNumberText(std::int64_t conferenceNumber);

Text formatListEntry(std::string_view name, std::int64_t conferenceNumber, std::int16_t aliasFlag);

// "1.DAT" for network 1; `extension` is ".DAT" or ".BAK". Networks count from 1, in the order
// of the configuration's Key and Title pairs.
Text listFileName(std::size_t network, std::string_view extension = ".DAT");

}  // namespace kelvanir
