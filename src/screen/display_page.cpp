// Composing the lines of a display page.
#include "screen/display_page.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/run_error.h"
#include "io/text_input.h"
#include "lists/list_entry.h"

namespace kelvanir {
namespace {

constexpr std::size_t kRuleWidth = 78;
constexpr std::size_t kShortNameWidth = 24;
// The alias part of a left entry fits its name column with at least one blank to spare.
static_assert(kShortNameWidth + 1 + kAliasMark.size() < kNameColumnWidth);
constexpr std::size_t kEmptyRightPart = 38;

// The last bytes must match exactly, so a mark followed by even one blank makes the entry a plain
// one.
bool isAlias(const DisplayEntry& entry) { return entry.aliasColumn == kAliasMark; }

// Appends the name part of one entry for entryRow. A plain name goes out as it was cut, neither
// trimmed nor padded. Only an alias in the left column is filled up with blanks, because the
// separator follows it; nothing follows the name on the right.
void appendName(Text& row, const Settings& settings, const DisplayEntry& entry, bool leftColumn) {
  row += settings.nameCode;
  if (!isAlias(entry)) {
    row += entry.nameColumn;
    return;
  }
  // Trimming comes before the cut, so the blanks that fill the column do not count as part of the
  // name. A name of 10 then leaves 33 - (10 + 1 + 7) = 15 blanks to append below, and one cut to
  // 24 leaves 1.
  const Text shortName = trimRight(entry.nameColumn).substr(0, kShortNameWidth);
  row += shortName;
  row += settings.aliasCode;
  row += ' ';
  row += kAliasMark;
  // Blanks to the width of the name column, one even for a short name of 24, so that the
  // separator stands in column 40 of every row.
  if (leftColumn) row.append(kNameColumnWidth - (shortName.size() + 1 + kAliasMark.size()), ' ');
}

// `what` names the line for the cause of one too long.
Text composed(Text line, Location at, std::string_view what) {
  checkTextLength(line, at, what);
  return line;
}

// The widest title that the centring rule takes: 80 less the title's length, halved towards
// zero, is the count of blanks before it, which must not be below 0.
constexpr std::int64_t kWidestTitle = kScreenWidth + 1;

}  // namespace

// The parts are copied into the entry, so it does not depend on the line staying in memory. In a
// line of fewer than 44 bytes the parts overlap, as the last 7 bytes then reach back into the
// first 37.
DisplayEntry cutListLine(std::string_view line) {
  DisplayEntry entry;
  entry.nameColumn = line.substr(0, kNameColumnWidth);
  // substr throws std::out_of_range for a start past the end; a line that short leaves the number
  // empty instead.
  if (line.size() > kNameColumnWidth) {
    entry.numberColumn = line.substr(kNameColumnWidth, kNumberColumnWidth);
  }
  // Without std::min the unsigned difference would wrap round for a line under 7 bytes. A line of
  // 5 becomes the alias part whole.
  entry.aliasColumn = line.substr(line.size() - std::min(line.size(), kAliasColumnWidth));
  return entry;
}

Text ruleLine(const Settings& settings) {
  return composed(settings.ruleCode + " " + Text(kRuleWidth, static_cast<char>(kDoubleRule)),
                  Location::composeScreenLine, "a rule line of the display screen");
}

Text titleLine(const Settings& settings, std::size_t network, std::string_view title) {
  // Signed, because 80 less the length can fall below 0, where std::size_t would wrap to a huge
  // count of blanks.
  const auto length = static_cast<std::int64_t>(title.size());
  const Text number = decimalText(static_cast<std::int64_t>(network));
  if (length > kWidestTitle) {
    throw RunError(ErrorKind::illegalFunctionCall, Location::composeTitle,
                   contentCause(kConfigurationName, lineName(titleLineNumber(network)),
                                ErrorCause{"Title ", number, " has ", decimalText(length),
                                           " characters, at most ", decimalText(kWidestTitle),
                                           " can be centred"}
                                    .text()));
  }
  const std::int64_t b = wholeQuotient(kScreenWidth - length, 2);
  return composed(settings.titleCode + blanks(b, Location::composeTitle) + Text(title),
                  Location::composeTitle, "the title line of network " + number);
}

// No width check is needed here as for the title: with numbers of at most 20 characters the text
// is at most 49 long, well under 80. The pageCode is not counted in the centring.
Text pageLine(const Settings& settings, std::int64_t pageNumber, std::int64_t pageTotal) {
  const Text pageText = "Page " + decimalText(pageNumber) + " of " + decimalText(pageTotal);
  const std::int64_t b =
      wholeQuotient(kScreenWidth - static_cast<std::int64_t>(pageText.size()), 2);
  return composed(blanks(b, Location::composeScreenLine) + settings.pageCode + pageText,
                  Location::composeScreenLine, "a page line of the display screen");
}

Text entryRow(const Settings& settings, const DisplayEntry& left, const DisplayEntry* right) {
  Text row = " " + settings.numberCode + left.numberColumn + " ";
  appendName(row, settings, left, true);
  row += settings.ruleCode;
  row.push_back(static_cast<char>(kColumnSeparator));
  if (right != nullptr) {
    row += settings.numberCode + " " + right->numberColumn + " ";
    appendName(row, settings, *right, false);
  } else {
    row.append(kEmptyRightPart, ' ');
  }
  return composed(std::move(row), Location::composeScreenLine,
                  "a row of conferences of the display screen");
}

void writeDisplayPage(TextOutput& screen, std::span<const DisplayEntry> entries,
                      std::int64_t pageNumber, const Settings& settings, std::size_t network,
                      std::string_view title, std::int64_t pageTotal) {
  screen.writeTextLine(settings.pageHead);
  const Text rule = ruleLine(settings);
  screen.writeTextLine(rule);
  screen.writeTextLine(titleLine(settings, network, title));
  screen.writeTextLine(rule);
  // Rounding up puts an odd entry on the left: 5 entries make 3 rows, with entry 0 beside 3, 1
  // beside 4, and 2 alone. No entries make no rows, and the rules above and below then meet.
  const std::size_t rows = (entries.size() + 1) / 2;
  for (std::size_t r = 0; r < rows; ++r) {
    const DisplayEntry* right = r + rows < entries.size() ? &entries[r + rows] : nullptr;
    screen.writeTextLine(entryRow(settings, entries[r], right));
  }
  screen.writeTextLine(rule);
  screen.writeTextLine(pageLine(settings, pageNumber, pageTotal));
  screen.writeTextLine(rule);
  screen.writeTextLine(settings.pageTail);
}

}  // namespace kelvanir
