// Creating, writing and closing the network list files.
#include "lists/list_files.h"

namespace kelvanir {

void ListFiles::writeLine(std::size_t network, std::string_view line) {
  files_[network - 1].writeTextLine(line);
  written_[network - 1].add(line);
}

void ListFiles::close() {
  for (TextOutput& file : files_) file.close();
}

ListFiles openListFiles(FileSystem& fs, std::size_t networkCount) {
  // Before any of them is looked up: a 1.dat beside 1.DAT is some other file, never the list.
  for (std::size_t k = 1; k <= networkCount; ++k) {
    fs.claimOwnName(listFileName(k));
    fs.claimOwnName(listFileName(k, ".BAK"));
  }
  std::vector<TextOutput> files;
  files.reserve(networkCount);
  for (std::size_t k = 1; k <= networkCount; ++k) {
    files.push_back(
        createTextOutput(fs, listFileName(k), Location::createListFile, Location::writeListFile));
  }
  return ListFiles(std::move(files));
}

}  // namespace kelvanir
