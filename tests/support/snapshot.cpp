// Snapshots of directory trees.
#include "support/snapshot.h"

#include "support/temp_dir.h"

namespace kelvanir::testing {

namespace fs = std::filesystem;

Snapshot snapshot(const fs::path& root) {
  Snapshot entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // Lexically: fs::relative would name a symbolic link by its target.
    const std::string name = entry.path().lexically_relative(root).generic_string();
    std::string value;
    if (entry.is_symlink()) {
      value = "<link to " + fs::read_symlink(entry.path()).string() + ">";
    } else if (entry.is_directory()) {
      value = "<directory>";
    } else if (!entry.is_regular_file()) {
      value = "<special file>";  // reading a FIFO would wait for a writer
    } else {
      value = readFile(entry.path());
    }
    const auto perms = static_cast<unsigned>(fs::symlink_status(entry.path()).permissions());
    entries[name] = value + " mode " + std::to_string(perms & 0777);
  }
  return entries;
}

}  // namespace kelvanir::testing
