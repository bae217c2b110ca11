// One page of MSGALL.BBS, line by line (R rows, 0 to 15), each line ended with CR LF:
//   PageHead / rule / title / rule / R entry rows / rule / page line / rule / PageTail
// Rule line: RuleCode, a blank, 78 bytes 205. Title line: TitleCode, (80 - L) \ 2 blanks, the
// Title. Page line: (80 - length of "Page n of m") \ 2 blanks, PageCode, "Page n of m".
// Entry row: " " NumberCode number " " NameCode name, then RuleCode and byte 179, then the
// right entry as NumberCode " " number " " NameCode name, or 38 blanks. An alias entry shows
// its short name (trailing blanks removed, cut to 24), AliasCode and " <ALIAS>", padded in the
// left column to 33 columns, so that byte 179 stands in column 40 of every row.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "base/text.h"
#include "config/configuration.h"
#include "io/text_output.h"

namespace kelvanir {

// The columns of a caller's screen: titles and page lines are centred in them, and a wider line
// wraps.
constexpr std::int64_t kScreenWidth = 80;
constexpr std::int64_t kEntriesPerPage = 30;
constexpr std::uint8_t kDoubleRule = 205;
constexpr std::uint8_t kColumnSeparator = 179;

// An entry as cut from its list line by position alone.
struct DisplayEntry {
  Text nameColumn;    // the first 33 bytes
  Text numberColumn;  // bytes 34 to 37
  Text aliasColumn;   // the last 7 bytes
};

DisplayEntry cutListLine(std::string_view line);

Text ruleLine(const Settings& settings);
// The title line of network `network`; raises "Illegal function call" for a title of 82
// characters or more, its cause naming the Title's line of KELVAN.CFG.
Text titleLine(const Settings& settings, std::size_t network, std::string_view title);
Text pageLine(const Settings& settings, std::int64_t pageNumber, std::int64_t pageTotal);
Text entryRow(const Settings& settings, const DisplayEntry& left, const DisplayEntry* right);

// Writes the lines of page `pageNumber`, which shows `entries` (at most 30, none on the single
// page of an empty list) of network `network` in two columns: the first half, rounded up, on
// the left; each line is composed whole before it is written.
void writeDisplayPage(TextOutput& screen, std::span<const DisplayEntry> entries,
                      std::int64_t pageNumber, const Settings& settings, std::size_t network,
                      std::string_view title, std::int64_t pageTotal);

}  // namespace kelvanir
