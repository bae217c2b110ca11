// Counting and writing the display pages.
#include "screen/display_screen.h"

#include <algorithm>

#include "io/text_input.h"
#include "io/text_output.h"
#include "lists/list_entry.h"

namespace kelvanir {

std::int64_t countDisplayPages(const std::vector<std::int64_t>& entryCount) {
  std::int64_t total = 0;
  for (const std::int64_t c : entryCount) {
    if (c < kEntriesPerPage) {
      total += 1;
    } else if (c % kEntriesPerPage == 0) {
      total += c / kEntriesPerPage;
    } else {
      total += c / kEntriesPerPage + 1;
    }
  }
  return total;
}

std::vector<DisplayEntry> readNetworkEntries(FileSystem& fs, std::size_t network) {
  TextInput list = openTextInput(fs, listFileName(network), Location::openListForScreen,
                                 Location::readListForScreen);
  std::vector<DisplayEntry> entries;
  while (!list.atEndOfText()) entries.push_back(cutListLine(list.readTextLine()));
  list.close();
  return entries;
}

void writeDisplayScreen(FileSystem& fs, const Configuration& configuration,
                        std::int64_t pageTotal) {
  const Text path = configuration.settings.screenDir + kScreenName;
  TextOutput screen = createTextOutput(fs, path, Location::createScreen, Location::writeScreen);
  std::int64_t pageNumber = 0;
  for (std::size_t k = 1; k <= configuration.networks.size(); ++k) {
    const std::vector<DisplayEntry> entries = readNetworkEntries(fs, k);
    const auto e = static_cast<std::int64_t>(entries.size());
    DisplayPage page;
    page.first = 1;
    while (true) {
      page.last = std::min(page.first + kEntriesPerPage - 1, e);
      page.number = ++pageNumber;
      writeDisplayPage(screen, page, entries, configuration.settings,
                       configuration.networks[k - 1].title, pageTotal);
      if (page.last >= e) break;
      page.first = page.last + 1;
    }
  }
  screen.close();
}

}  // namespace kelvanir
