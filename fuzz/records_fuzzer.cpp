// The USERS.DAT and MCONF.DAT record decoders on any 256 bytes (short input padded with NUL,
// as the record read pads it). The decoded fields must be those of the record's bytes, and a
// conference may fail only with "Illegal function call" for a text field without NUL.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/run_error.h"
#include "bbsdata/conference_record.h"
#include "bbsdata/user_record.h"
#include "fuzz_support.h"

namespace {

using kelvanir::fuzzing::fail;

// Decodes one 256-byte record both as a user and as a conference, and compares each result with
// fields read here independently of the decoders. The helpers take byte offsets into the record,
// and whether a conference must decode or must fail is settled before the decoder runs.
std::int16_t int16At(const std::array<std::uint8_t, 256>& r, std::size_t at) {
  // Low byte first: C8 00 is 200, and FF FF is -1.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(r[at] | (r[at + 1] << 8)));
}

// Searches the field's 41 bytes only: for offset 20, bytes 20 to 60.
bool hasNul(const std::array<std::uint8_t, 256>& r, std::size_t at) {
  return std::find(r.begin() + static_cast<std::ptrdiff_t>(at),
                   r.begin() + static_cast<std::ptrdiff_t>(at + 41),
                   0) != r.begin() + static_cast<std::ptrdiff_t>(at + 41);
}

// Without a NUL the view is all 41 bytes, so it never runs past the field.
std::string_view beforeNul(const std::array<std::uint8_t, 256>& r, std::size_t at) {
  const char* field = reinterpret_cast<const char*>(r.data() + at);
  return std::string_view(field, ::strnlen(field, 41));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::array<std::uint8_t, 256> record{};
  std::copy_n(data, std::min<std::size_t>(size, record.size()), record.begin());

  const kelvanir::UserRecord user = kelvanir::readUserRecord(record);
  // User names are fixed at 31 bytes, with blanks and NULs kept, unlike the conference texts that
  // end at a NUL.
  if (user.name != std::string_view(reinterpret_cast<const char*>(record.data()), 31) ||
      user.secondName != std::string_view(reinterpret_cast<const char*>(record.data() + 200), 31) ||
      user.security != int16At(record, 133)) {
    fail("user record fields");
  }

  const bool local = int16At(record, 2) == 0;
  // A local conference is named "Local" whatever bytes 61 to 101 hold, so a missing NUL there must
  // not make it fail.
  const bool valid = hasNul(record, 20) && (local || hasNul(record, 61));
  try {
    const kelvanir::ConferenceRecord conference =
        kelvanir::readConferenceRecord(record, "MCONF.DAT", 1);
    if (!valid) fail("a text field without NUL was accepted");
    if (conference.name != beforeNul(record, 20)) fail("conference name");
    if (conference.networkName != (local ? std::string_view("Local") : beforeNul(record, 61))) {
      fail("network name");
    }
    if (conference.security != int16At(record, 0) ||
        conference.supplementCheck != int16At(record, 10) ||
        conference.aliasFlag != int16At(record, 14)) {
      fail("conference numbers");
    }
  } catch (const kelvanir::RunError& error) {
    // A valid record may not fail at all; an invalid one must fail with this one kind.
    if (valid || error.kind() != kelvanir::ErrorKind::illegalFunctionCall) {
      fail("unexpected conference failure");
    }
  }
  return 0;
}
