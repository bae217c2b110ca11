// Counting and writing the display pages.
#include "screen/display_screen.h"

#include "io/text_input.h"
#include "io/text_output.h"
#include "lists/list_entry.h"

namespace kelvanir {

// The rounding must agree with the paging loop of writeDisplayScreen, or the page lines announce a
// wrong total. Counts of 0, 30 and 31 give 1 + 1 + 2 = 4 pages.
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

namespace {

TextInput openList(FileSystem& fs, std::size_t network) {
  return openTextInput(fs, listFileName(network), Location::openListForScreen,
                       Location::readListForScreen);
}

}  // namespace

void writeDisplayScreen(FileSystem& fs, const Configuration& configuration,
                        std::int64_t pageTotal) {
  const Text path = configuration.settings.screenDir + kScreenName;
  TextOutput screen = createTextOutput(fs, path, Location::createScreen, Location::writeScreen);
  std::int64_t pageNumber = 0;
  std::vector<DisplayEntry> page;
  page.reserve(kEntriesPerPage);
  for (std::size_t k = 1; k <= configuration.networks.size(); ++k) {
    // Read through first, so that a list that cannot be read to its end ends the run before
    // any page of its network is written; a list shorter than the read block is read once.
    TextInput list = openList(fs, k);
    while (!list.atEndOfText()) list.readTextLineView();
    list.rewind();
    do {  // an empty list has a page too
      page.clear();
      while (page.size() < static_cast<std::size_t>(kEntriesPerPage) && !list.atEndOfText()) {
        page.push_back(cutListLine(list.readTextLineView()));
      }
      writeDisplayPage(screen, page, ++pageNumber, configuration.settings, k,
                       configuration.networks[k - 1].title, pageTotal);
    } while (!list.atEndOfText());
    list.close();
  }
  screen.close();
}

}  // namespace kelvanir
