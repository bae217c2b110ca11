// Temporary directories and whole-file helpers for tests.
#include "support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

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

TempDir::~TempDir() {
  std::error_code ignored;
  // Leaving comes first because Windows refuses to remove a current directory. Errors are dropped
  // throughout, as a destructor must not throw.
  std::filesystem::current_path(previous_, ignored);
  // A test may have taken away the owner's rights to the directory, without which its entries
  // could not be removed.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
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
