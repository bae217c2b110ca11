// Composing the summary line.
#include "driver/run_summary.h"

#include <algorithm>

#include "base/location.h"
#include "base/shown_text.h"
#include "bbsdata/host_files.h"
#include "bbsdata/user_record.h"

namespace kelvanir {
namespace {

// Only a count of exactly 1 takes the singular, so zero reads "0 lists".
std::string countText(std::int64_t count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

std::array<char, 20> localTimeText(std::time_t moment) {
  std::array<char, 20> text{};
  const std::tm* local = std::localtime(&moment);
  // A full text is 19 characters, and strftime returns that count without the NUL. It returns 0
  // when the text does not fit, as with a five-digit year, so both failures end in the fallback.
  if (local == nullptr ||
      std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", local) != text.size() - 1) {
    constexpr std::string_view kUnknown = "0000-00-00 00:00:00";
    // A failed strftime leaves the array's content unspecified, so all 20 bytes are set again, the
    // NUL included.
    std::copy(kUnknown.begin(), kUnknown.end(), text.begin());
    text.back() = '\0';
  }
  return text;
}

std::string normalEndSummary(std::string_view time, const RunTotals& totals, OutputCharset errors) {
  std::string line(time);
  line += " kelvanir: ";
  const CallerFacts& facts = totals.callerFacts;
  const auto user = [&](std::int64_t record) {
    return shownText(facts.recordName, TextSource::board, errors) + " (record " +
           std::to_string(record) + ", level " + std::to_string(totals.caller.security) + ")";
  };
  // Local mode is tested first and shows record 1, whatever record number the caller holds.
  if (totals.localMode) {
    line += "local mode: " + user(1);
  } else if (totals.caller.recordNumber > 0) {
    line += user(totals.caller.recordNumber);
  } else if (personalName(facts.callerName).empty()) {
    line += "nobody (" + std::string(kCallerLogName) + " names no one)";
  } else {
    line += "nobody (" + std::string(kCallerLogName) + " names \"" +
            shownText(facts.callerName, TextSource::board, errors) + "\", who is in no record)";
  }
  line += ": " + countText(totals.listCount, "list", "lists") + ", " +
          countText(totals.entryCount, "conference", "conferences") + ", " +
          countText(totals.pageTotal, "page", "pages");
  return line;
}

ReportSummary::ReportSummary(std::string_view time, const RunError& error) {
  append(time);
  append(" kelvanir: ended with the report \"");
  append(errorMessage(error.kind()));
  append("\" at ");
  const LocationCode code = locationCode(error.location());
  append({code.data(), code.size()});
}

void ReportSummary::append(std::string_view text) {
  // Text beyond the 128 bytes is dropped without a sign: with 120 held, a text of 20 adds its
  // first 8. As size_ never passes the array's size, the subtraction cannot wrap, and a full line
  // takes nothing more.
  const std::size_t n = std::min(text.size(), bytes_.size() - size_);
  std::copy_n(text.begin(), n, bytes_.begin() + static_cast<std::ptrdiff_t>(size_));
  size_ += n;
}

}  // namespace kelvanir
