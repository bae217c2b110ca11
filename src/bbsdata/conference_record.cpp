// Decoding MCONF.DAT records.
#include "bbsdata/conference_record.h"

#include "base/record_fields.h"

namespace kelvanir {
namespace {

constexpr std::size_t kSecurityOffset = 0;
constexpr std::size_t kNetworkFlagOffset = 2;
constexpr std::size_t kSupplementCheckOffset = 10;
constexpr std::size_t kAliasFlagOffset = 14;
constexpr std::size_t kNameOffset = 20;
constexpr std::size_t kNetworkNameOffset = 61;
constexpr std::size_t kTextFieldWidth = 41;

}  // namespace

Text nulText(std::span<const std::uint8_t> field, Location at) {
  // Taken from the record as it stands: only the text before the NUL is kept.
  const std::string_view text(reinterpret_cast<const char*>(field.data()), field.size());
  return leftText(text, findText(text, std::string_view("\0", 1)) - 1, at);
}

ConferenceRecord readConferenceRecord(std::span<const std::uint8_t> record) {
  ConferenceRecord conference;
  conference.security = readInt16At(record, kSecurityOffset);
  conference.supplementCheck = readInt16At(record, kSupplementCheckOffset);
  conference.aliasFlag = readInt16At(record, kAliasFlagOffset);
  conference.name =
      nulText(record.subspan(kNameOffset, kTextFieldWidth), Location::decodeConferenceName);
  if (readInt16At(record, kNetworkFlagOffset) == 0) {
    conference.networkName = "Local";
  } else {
    conference.networkName =
        nulText(record.subspan(kNetworkNameOffset, kTextFieldWidth), Location::decodeNetworkName);
  }
  return conference;
}

}  // namespace kelvanir
