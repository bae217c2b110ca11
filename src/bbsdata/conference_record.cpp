// Decoding MCONF.DAT records.
#include "bbsdata/conference_record.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/record_fields.h"
#include "base/run_error.h"

namespace kelvanir {
namespace {

constexpr std::size_t kSecurityOffset = 0;
constexpr std::size_t kNetworkFlagOffset = 2;
constexpr std::size_t kSupplementCheckOffset = 10;
constexpr std::size_t kAliasFlagOffset = 14;
constexpr std::size_t kNameOffset = 20;
constexpr std::size_t kNetworkNameOffset = 61;
constexpr std::size_t kTextFieldWidth = 41;

// The text of a name field; the check for its NUL comes first, so that the cause can name the
// record.
Text fieldText(std::span<const std::uint8_t> record, std::size_t offset, Location at,
               std::string_view field, std::string_view path, std::int64_t number) {
  const auto bytes = record.subspan(offset, kTextFieldWidth);
  if (std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) == bytes.end()) {
    throw RunError(
        ErrorKind::illegalFunctionCall, at,
        contentCause(path, "record " + decimalText(number),
                     ErrorCause{"the ", field, " field has no NUL byte in its 41 bytes"}.text()));
  }
  return nulText(bytes, at);
}

}  // namespace

Text nulText(std::span<const std::uint8_t> field, Location at) {
  // Taken from the record as it stands: only the text before the NUL is kept.
  const std::string_view text(reinterpret_cast<const char*>(field.data()), field.size());
  return leftText(text, findText(text, std::string_view("\0", 1)) - 1, at);
}

ConferenceRecord readConferenceRecord(std::span<const std::uint8_t> record, std::string_view path,
                                      std::int64_t number) {
  ConferenceRecord conference;
  conference.security = readInt16At(record, kSecurityOffset);
  conference.supplementCheck = readInt16At(record, kSupplementCheckOffset);
  conference.aliasFlag = readInt16At(record, kAliasFlagOffset);
  conference.name =
      fieldText(record, kNameOffset, Location::decodeConferenceName, "Name", path, number);
  if (readInt16At(record, kNetworkFlagOffset) == 0) {
    conference.networkName = "Local";
  } else {
    conference.networkName = fieldText(record, kNetworkNameOffset, Location::decodeNetworkName,
                                       "NetworkName", path, number);
  }
  return conference;
}

}  // namespace kelvanir
