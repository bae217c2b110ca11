// The network list files 1.DAT to N.DAT in the current directory, all open for the whole
// conference scan so that each line is appended without reopening.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "io/file_system.h"
#include "io/text_output.h"
#include "lists/line_digest.h"
#include "lists/list_entry.h"

namespace kelvanir {

class ListFiles {
 public:
  explicit ListFiles(std::vector<TextOutput> files)
      : files_(std::move(files)), written_(files_.size()) {}
  ListFiles(const ListFiles&) = delete;
  ListFiles& operator=(const ListFiles&) = delete;
  // Appends `line` and CR LF to network k's file (k from 1), and notes it in that file's digest.
  void writeLine(std::size_t network, std::string_view line);
  // The digest of the lines written to each file so far, network 1 first.
  const std::vector<LineDigest>& written() const { return written_; }
  // Closes the files in network order.
  void close();

 private:
  std::vector<TextOutput> files_;
  std::vector<LineDigest> written_;
};

// Creates, or empties, list files 1 .. networkCount in this order. First claims every k.DAT and
// k.BAK as the program's own names (FileSystem::claimOwnName), so that from then on they are
// taken exactly as written, by the sort commands and the display screen too.
ListFiles openListFiles(FileSystem& fs, std::size_t networkCount);

}  // namespace kelvanir
