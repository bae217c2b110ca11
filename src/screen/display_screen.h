// MSGALL.BBS in ScreenDir: the pages of networks 1 to N in order, each network's list file
// read back and laid out 30 entries to a page, at least one page per network. Pages are
// numbered through the whole file; every page line announces the same PageTotal.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "config/configuration.h"
#include "io/file_system.h"
#include "screen/display_page.h"

namespace kelvanir {

constexpr const char* kScreenName = "MSGALL.BBS";
// Every file this phase writes in ScreenDir, in the order it writes them; the configuration
// check reports on each as its dry run opened it.
inline constexpr std::array<const char*, 1> kScreenFiles = {kScreenName};

// max(1, ceil(c / 30)) pages per network, from the counts of the conference scan.
std::int64_t countDisplayPages(const std::vector<std::int64_t>& entryCount);

// Writes the whole display screen. Each network's list file is read back, one entry per line (a
// missing file is "File not found"); any number of entries is shown, on as many pages as it
// takes, and only one page's entries are held at a time. A list is read through once before
// its first page is written, so a list that cannot be read to its end ends the run before any
// page of its network is written.
void writeDisplayScreen(FileSystem& fs, const Configuration& configuration, std::int64_t pageTotal);

}  // namespace kelvanir
