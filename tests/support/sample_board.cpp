// Copying and changing the sample board.
#include "support/sample_board.h"

#include <algorithm>
#include <vector>

#include "support/temp_dir.h"

namespace kelvanir::testing {

// Prepares a disposable copy of the sample board, lets the caller edit it, runs the program there
// and returns its output with two snapshots. The edit comes before the first snapshot, so the
// snapshots differ only by what happened from the run onwards.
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

CheckedBoard checkSampleBoard(const std::function<void(const std::filesystem::path&)>& change,
                              const std::vector<std::string>& arguments,
                              const std::map<std::string, std::string>& environment) {
  TempDir dir;
  copySampleBoard(dir.path());
  if (change) change(dir.path());
  CheckedBoard checked;
  checked.before = snapshot(dir.path());
  checked.run = runProgramIn(dir.path(), arguments, environment);
  Bytes& report = checked.run.standardOutput;
  report.erase(std::remove(report.begin(), report.end(), '\r'), report.end());
  // Symbolic links in the temporary path are resolved here, so the search matches a report that
  // names the board by its resolved path.
  const std::string board = std::filesystem::canonical(dir.path()).string();
  for (std::size_t at; (at = report.find(board)) != Bytes::npos;) {
    report.replace(at, board.size(), "<board>");
  }
  checked.after = snapshot(dir.path());
  return checked;
}

}  // namespace kelvanir::testing
