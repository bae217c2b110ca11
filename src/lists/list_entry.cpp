// Formatting ListEntry lines.
#include "lists/list_entry.h"

#include <algorithm>

#include "base/numbers.h"

namespace kelvanir {

Text conferenceNumberText(std::int64_t conferenceNumber) {
  const Text digits = decimalText(conferenceNumber);
  if (digits.size() >= kNumberColumnWidth) return digits;
  return Text(kNumberColumnWidth - digits.size(), '0') + digits;
}

Text formatListEntry(std::string_view rawName, std::int64_t conferenceNumber,
                     std::int16_t aliasFlag) {
  // A CR would split the entry in two when the list is read back, a byte 26 would end the list
  // there, and a LF moves the rest of the caller's row down a line: each is written as a
  // blank, so every entry stays one line of one row. The line is composed in place, one
  // allocation an entry.
  // A name that fills the column is cut to leave one blank before the number.
  const std::size_t kept = std::min(rawName.size(), kNameColumnWidth - 1);
  Text line;
  line.reserve(kNameColumnWidth + 8 + kAliasColumnWidth);
  line.append(rawName.substr(0, kept));
  for (char& c : line) {
    if (c == '\r' || c == '\n' || c == '\x1A') c = ' ';
  }
  line.append(kNameColumnWidth - line.size(), ' ');
  line += conferenceNumberText(conferenceNumber);
  if (aliasFlag == 1) {
    line += kAliasMark;
  } else {
    line.append(kAliasColumnWidth, ' ');
  }
  return line;
}

Text listFileName(std::size_t network, std::string_view extension) {
  return std::to_string(network) + Text(extension);
}

}  // namespace kelvanir
