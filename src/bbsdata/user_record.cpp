// Decoding USERS.DAT records.
#include "bbsdata/user_record.h"

#include "base/record_fields.h"

namespace kelvanir {
namespace {

constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kNameWidth = 31;
constexpr std::size_t kSecurityOffset = 133;
constexpr std::size_t kSecondNameOffset = 200;

// Reading the unsigned bytes through a char pointer is allowed by the language. The view copies
// nothing and lasts only as long as the record's bytes.
std::string_view fieldBytes(std::span<const std::uint8_t> field) {
  return {reinterpret_cast<const char*>(field.data()), field.size()};
}

}  // namespace

UserRecord readUserRecord(std::span<const std::uint8_t> record) {
  const UserNames names = viewUserNames(record);
  UserRecord user;
  user.name = names.name;
  user.security = readInt16At(record, kSecurityOffset);
  user.secondName = names.secondName;
  return user;
}

UserNames viewUserNames(std::span<const std::uint8_t> record) {
  return {fieldBytes(record.subspan(kNameOffset, kNameWidth)),
          fieldBytes(record.subspan(kSecondNameOffset, kNameWidth))};
}

std::string_view personalName(std::string_view field) {
  // Without a NUL, find gives npos and substr cuts that to the whole field.
  std::string_view name = field.substr(0, field.find('\0'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

bool hasPersonalNameAfterFirstByte(std::string_view field, std::string_view name) {
  // After the name only blanks may come, up to a NUL or the field's end: for the name "ANN", "ANN
  // " matches and "ANNA" does not. Bytes behind the NUL are not looked at.
  if (!field.starts_with(name)) return false;
  for (const char c : field.substr(name.size())) {
    if (c == '\0') return true;
    if (c != ' ') return false;
  }
  return true;
}

}  // namespace kelvanir
