// Composing the lines of a display page.
#include "screen/display_page.h"

#include "base/numbers.h"
#include "lists/list_entry.h"

namespace kelvanir {
namespace {

constexpr std::int64_t kScreenWidth = 80;
constexpr std::int64_t kRuleWidth = 78;
constexpr std::int64_t kShortNameWidth = 24;
constexpr std::int64_t kEmptyRightPart = 38;

bool isAlias(const DisplayEntry& entry) { return entry.aliasColumn == kAliasMark; }

void appendName(Text& row, const Settings& settings, const DisplayEntry& entry, bool leftColumn) {
  row += settings.nameCode;
  if (!isAlias(entry)) {
    row += entry.nameColumn;
    return;
  }
  const Text shortName = leftText(trimRight(entry.nameColumn), kShortNameWidth);
  row += shortName;
  row += settings.aliasCode;
  row += " <ALIAS>";
  // 33 - (s + 8) blanks, one even for a short name of 24, so that the separator stands in
  // column 40 of every row.
  const auto s = static_cast<std::int64_t>(shortName.size());
  if (leftColumn) row += blanks(33 - (s + 8));
}

Text composed(Text line, Location at) {
  checkTextLength(line, at);
  return line;
}

}  // namespace

DisplayEntry cutListLine(std::string_view line) {
  DisplayEntry entry;
  entry.nameColumn = leftText(line, 33);
  entry.numberColumn = midText(line, 34, 4);
  entry.aliasColumn = rightText(line, 7);
  return entry;
}

Text ruleLine(const Settings& settings) {
  return composed(settings.ruleCode + " " + repeatByte(kRuleWidth, kDoubleRule),
                  Location::composeScreenLine);
}

Text titleLine(const Settings& settings, std::string_view title) {
  const std::int64_t b = wholeQuotient(kScreenWidth - static_cast<std::int64_t>(title.size()), 2);
  return composed(settings.titleCode + blanks(b, Location::composeTitle) + Text(title),
                  Location::composeTitle);
}

Text pageLine(const Settings& settings, std::int64_t pageNumber, std::int64_t pageTotal) {
  const Text pageText = "Page " + decimalText(pageNumber) + " of " + decimalText(pageTotal);
  const std::int64_t b =
      wholeQuotient(kScreenWidth - static_cast<std::int64_t>(pageText.size()), 2);
  return composed(blanks(b, Location::composeScreenLine) + settings.pageCode + pageText,
                  Location::composeScreenLine);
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
    row += blanks(kEmptyRightPart);
  }
  return composed(std::move(row), Location::composeScreenLine);
}

void writeDisplayPage(TextOutput& screen, const DisplayPage& page,
                      const std::vector<DisplayEntry>& entries, const Settings& settings,
                      std::string_view title, std::int64_t pageTotal) {
  screen.writeTextLine(settings.pageHead);
  const Text rule = ruleLine(settings);
  screen.writeTextLine(rule);
  screen.writeTextLine(titleLine(settings, title));
  screen.writeTextLine(rule);
  const std::int64_t n = page.last - page.first + 1;
  const std::int64_t rows = (n + 1) / 2;
  for (std::int64_t r = 1; r <= rows; ++r) {
    const std::int64_t leftIndex = page.first + r - 1;
    const std::int64_t rightIndex = leftIndex + rows;
    const DisplayEntry* right =
        rightIndex <= page.last ? &entries[static_cast<std::size_t>(rightIndex - 1)] : nullptr;
    screen.writeTextLine(
        entryRow(settings, entries[static_cast<std::size_t>(leftIndex - 1)], right));
  }
  screen.writeTextLine(rule);
  screen.writeTextLine(pageLine(settings, page.number, pageTotal));
  screen.writeTextLine(rule);
  screen.writeTextLine(settings.pageTail);
}

}  // namespace kelvanir
