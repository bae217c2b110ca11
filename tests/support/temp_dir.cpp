// Temporary directories and whole-file helpers for tests.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

namespace kelvanir::testing {

// Gives a test its own directory, makes it the process's current directory, and on destruction
// restores the previous one and deletes the tree. The current directory belongs to the whole
// process, so nested objects must end in reverse order of construction. The helpers move whole
// files through memory as raw bytes, and copyTree is built on them.
TempDir::TempDir() {
  std::random_device random;
  const auto base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const auto candidate = base / ("kelvanir-test-" + std::to_string(random()));
    // False means the name is already taken, so another random number is tried; other failures
    // throw.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      break;
    }
  }
  if (path_.empty()) throw std::runtime_error("no temporary directory");
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(path_);
}

namespace {

namespace fs = std::filesystem;

// Removes `path` and what is below it, without following links, as far as it can now.
void removeTree(const fs::path& path) {
  std::error_code ignored;
  if (fs::is_directory(fs::symlink_status(path, ignored))) {
    std::vector<fs::path> entries;
    fs::directory_iterator entry(path, ignored);
    for (const fs::directory_iterator end; !ignored && entry != end; entry.increment(ignored)) {
      entries.push_back(entry->path());
    }
    for (const fs::path& inner : entries) removeTree(inner);
  }
  fs::remove(path, ignored);
}

}  // namespace

// On Windows a file that a process which has just ended held open stays listed, its deletion
// pending, until the system has closed that process's handles, and its directory cannot go
// before it; so the removal is made again until the directory is gone, for ten seconds at
// most, after which the test fails naming what is left. (std::filesystem::remove_all can loop
// for ever on such an entry under Wine.)
TempDir::~TempDir() {
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    removeTree(path_);
    if (!fs::exists(fs::symlink_status(path_, ignored))) return;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string left;
  for (fs::directory_iterator entry(path_, ignored), end; !ignored && entry != end;
       entry.increment(ignored)) {
    left += " " + entry->path().string();
  }
  ADD_FAILURE() << "the temporary directory " << path_.string()
                << " could not be removed in 10 s; left:" << left;
}

void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  // A bare file name has an empty parent path, which is not a directory to create.
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool fileExists(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::exists(path, ignored);
}

void copyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
    const auto target = to / std::filesystem::relative(entry.path(), from);
    if (entry.is_directory()) {
      std::filesystem::create_directories(target);
    } else {
      writeFile(target, readFile(entry.path()));
    }
  }
}

Bytes crlfLines(const std::vector<std::string>& lines) {
  Bytes bytes;
  for (const auto& line : lines) bytes += line + "\r\n";
  return bytes;
}

}  // namespace kelvanir::testing
