// Formatting ListEntry lines.
#include "lists/list_entry.h"

#include "base/numbers.h"

namespace kelvanir {

Text formatListEntry(std::string_view rawName, std::int64_t conferenceNumber,
                     std::int16_t aliasFlag) {
  // A CR would split the entry in two when the list is read back, and a byte 26 would end the
  // list there: both are written as a blank, so every entry stays one line.
  Text name(rawName);
  for (char& c : name) {
    if (c == '\r' || c == '\x1A') c = ' ';
  }
  Text line;
  if (name.size() < kNameColumnWidth) {
    line = name + blanks(static_cast<std::int64_t>(kNameColumnWidth - name.size()));
  } else {
    line = leftText(name, kNameColumnWidth - 1) + " ";
  }
  const Text digits = decimalText(conferenceNumber);
  if (digits.size() < 4) line += repeatByte(static_cast<std::int64_t>(4 - digits.size()), '0');
  line += digits;
  line += aliasFlag == 1 ? Text(kAliasMark) : blanks(7);
  return line;
}

Text listFileName(std::int64_t network, std::string_view extension) {
  return decimalText(network) + Text(extension);
}

}  // namespace kelvanir
