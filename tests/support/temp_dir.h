// A fresh temporary directory for one test, made the current directory while it lives (the
// program reads KELVAN.CFG and writes its list files in the current directory).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelvanir::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

using Bytes = std::string;

void writeFile(const std::filesystem::path& path, std::string_view bytes);
Bytes readFile(const std::filesystem::path& path);
bool fileExists(const std::filesystem::path& path);

// Copies every file and directory below `from` into `to`, which exists.
void copyTree(const std::filesystem::path& from, const std::filesystem::path& to);

// Joins lines, each followed by CR LF.
Bytes crlfLines(const std::vector<std::string>& lines);

}  // namespace kelvanir::testing
