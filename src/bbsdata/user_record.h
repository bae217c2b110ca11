// USERS.DAT: 256-byte records, one per user. Bytes read:
//   offset   0, 31 bytes  Name        the user's name, taken whole (padding included)
//   offset 133, int16     Security    the user's security level
//   offset 200, 31 bytes  SecondName  a second name, searched like Name
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/text.h"

namespace kelvanir {

struct UserRecord {
  Text name;        // all 31 bytes of the field
  Text secondName;  // all 31 bytes of the field
  std::int16_t security = 0;
};

// Decodes a whole 256-byte record.
UserRecord readUserRecord(std::span<const std::uint8_t> record);

// Both names of a record as views of its bytes, valid as long as those are: the caller search
// looks at every record of a board's USERS.DAT.
struct UserNames {
  std::string_view name;
  std::string_view secondName;
};
UserNames viewUserNames(std::span<const std::uint8_t> record);

// A name field as a person reads it: up to its first NUL (all of it where it has none),
// without the blanks at its end. A view of `field`.
std::string_view personalName(std::string_view field);

// True when personalName(field) is `name`, a name as personalName gives it (no NUL, no blank at
// its end). The caller search asks it of every record and stops at the first byte that
// differs, as most records differ in their first: that byte is compared here, the rest by
// hasPersonalNameAfterFirstByte.
bool hasPersonalNameAfterFirstByte(std::string_view field, std::string_view name);
inline bool hasPersonalName(std::string_view field, std::string_view name) {
  if (name.empty()) return personalName(field).empty();
  return !field.empty() && field[0] == name[0] && hasPersonalNameAfterFirstByte(field, name);
}

}  // namespace kelvanir
