// Copying and changing the sample board.
#include "support/sample_board.h"

#include <vector>

#include "support/temp_dir.h"

namespace kelvanir::testing {

void copySampleBoard(const std::filesystem::path& dir) {
  copyTree(std::filesystem::path(KELVANIR_SOURCE_DIR) / "examples" / "board", dir);
}

void replaceConfigurationLine(const std::filesystem::path& dir, std::size_t number,
                              const std::string& text) {
  const Bytes old = readFile(dir / "KELVAN.CFG");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < old.size();) {
    const std::size_t end = old.find("\r\n", start);
    lines.push_back(old.substr(start, end - start));
    start = end + 2;
  }
  lines.at(number - 1) = text;
  writeFile(dir / "KELVAN.CFG", crlfLines(lines));
}

}  // namespace kelvanir::testing
