// Decoding USERS.DAT records.
#include "bbsdata/user_record.h"

namespace kelvanir {
namespace {

constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kNameWidth = 31;
constexpr std::size_t kSecurityOffset = 133;
constexpr std::size_t kSecondNameOffset = 200;

}  // namespace

UserRecord readUserRecord(std::span<const std::uint8_t> record) {
  UserRecord user;
  user.name = fieldText(record.subspan(kNameOffset, kNameWidth));
  user.security = readInt16At(record, kSecurityOffset);
  user.secondName = fieldText(record.subspan(kSecondNameOffset, kNameWidth));
  return user;
}

}  // namespace kelvanir
