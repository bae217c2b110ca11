// Decoding MCONF.DAT records.
#include "bbsdata/conference_record.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/record_fields.h"
#include "base/run_error.h"

namespace kelvanir {
namespace {

// Turns one MCONF.DAT record into a ConferenceRecord by reading each field at its fixed byte
// offset. Numbers are taken as they are; the two text fields go through fieldText, which demands a
// NUL within the field and ends the run without one. The network flag decides whether the second
// text field is read at all.
constexpr std::size_t kSecurityOffset = 0;
constexpr std::size_t kNetworkFlagOffset = 2;
constexpr std::size_t kSupplementCheckOffset = 10;
constexpr std::size_t kAliasFlagOffset = 14;
constexpr std::size_t kNameOffset = 20;
constexpr std::size_t kNetworkNameOffset = 61;
// Both text fields have this width. Name covers offsets 20 to 60, so it ends right where
// NetworkName begins.
constexpr std::size_t kTextFieldWidth = 41;

// The bytes of a name field before its first NUL; a field without NUL ends the run with
// "Illegal function call" at `at`, the cause naming the record.
Text fieldText(std::span<const std::uint8_t> record, std::size_t offset, Location at,
               std::string_view field, std::string_view path, std::int64_t number) {
  // The span does not check its bounds, so the record must reach the end of the field: 61 + 41 =
  // 102 bytes for NetworkName.
  const auto bytes = record.subspan(offset, kTextFieldWidth);
  const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
  if (nul == bytes.end()) {
    throw RunError(
        ErrorKind::illegalFunctionCall, at,
        contentCause(path, "record " + decimalText(number),
                     ErrorCause{"the ", field, " field has no NUL byte in its 41 bytes"}.text()));
  }
  return Text(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::size_t>(nul - bytes.begin()));
}

}  // namespace

ConferenceRecord readConferenceRecord(std::span<const std::uint8_t> record, std::string_view path,
                                      std::int64_t number) {
  ConferenceRecord conference;
  conference.security = readInt16At(record, kSecurityOffset);
  conference.supplementCheck = readInt16At(record, kSupplementCheckOffset);
  conference.aliasFlag = readInt16At(record, kAliasFlagOffset);
  // Decoded before the network name, so a record in which both fields lack a NUL is reported at
  // decodeConferenceName.
  conference.name =
      fieldText(record, kNameOffset, Location::decodeConferenceName, "Name", path, number);
  // With flag 0 the NetworkName bytes are not looked at, so a missing NUL there does not end the
  // run.
  if (readInt16At(record, kNetworkFlagOffset) == 0) {
    conference.networkName = "Local";
  } else {
    conference.networkName = fieldText(record, kNetworkNameOffset, Location::decodeNetworkName,
                                       "NetworkName", path, number);
  }
  return conference;
}

}  // namespace kelvanir
