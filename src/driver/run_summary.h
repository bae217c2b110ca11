// The one line that a run writes on standard error as its last act when asked to (--summary):
// when it ran, for whom, and what it wrote, or the report it ended with, so that a journal or
// a batch log shows every run, a good one too.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "base/run_error.h"
#include "base/shown_text.h"
#include "bbsdata/caller.h"

namespace kelvanir {

// What a run that ended normally did.
struct RunTotals {
  bool localMode = false;
  Caller caller;
  CallerFacts callerFacts;      // as the identification left them
  std::int64_t listCount = 0;   // list files written
  std::int64_t entryCount = 0;  // entries written into them
  std::int64_t pageTotal = 0;   // pages of MSGALL.BBS
};

// The local date and time of `moment` as "YYYY-MM-DD HH:MM:SS", or "0000-00-00 00:00:00" when
// the system cannot tell it.
std::array<char, 20> localTimeText(std::time_t moment);

// The line after a normal end, without its line end: the time, "kelvanir: ", the caller and
// the counts. Names come from the board's files and are shown as `errors`, the character set
// of standard error, can take them.
std::string normalEndSummary(std::string_view time, const RunTotals& totals, OutputCharset errors);

// The line after a fatal report, without its line end: the time, "kelvanir: ended with the
// report "MESSAGE" at XXXX:XXXX". Composed in storage of its own, never allocated, since memory
// running out is one of the reports.
class ReportSummary {
 public:
  ReportSummary(std::string_view time, const RunError& error);
  std::string_view view() const { return {bytes_.data(), size_}; }

 private:
  void append(std::string_view text);

  std::array<char, 128> bytes_{};
  std::size_t size_ = 0;
};

}  // namespace kelvanir
