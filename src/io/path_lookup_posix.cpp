// The lookup of DOS paths on POSIX, component by component, and what it costs: an entry that
// exists as written is found with one lstat.
#include "io/path_lookup_posix.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "base/text.h"
#include "io/system_platform.h"

namespace kelvanir {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && capitals(a) == capitals(b);
}

struct DirectoryCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A name with this many letters or fewer is looked up by trying each way of writing it (at most
// 16), which is cheaper than reading a directory; the list files and their backups have three.
constexpr std::size_t kMaxLettersTriedByName = 4;

// The entry of `directory` that `component` names when no entry matches it exactly: the one in
// capitals, else the first in byte order. The matches differ only in the case of a to z, and a
// capital sorts before its small letter, so the name in capitals is always the first in byte
// order; so are the ways of writing the name taken with the first letter changing slowest and
// capitals first, and the first of them that exists is the entry.
std::optional<std::string> findByCase(const std::string& directory, const std::string& component) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < component.size(); ++i) {
    if (isLetter(component[i])) letters.push_back(i);
  }
  if (letters.size() <= kMaxLettersTriedByName) {
    std::string name = component;
    for (std::size_t small = 0; small < (std::size_t{1} << letters.size()); ++small) {
      for (std::size_t j = 0; j < letters.size(); ++j) {
        const char c = name[letters[j]];
        const bool wantSmall = ((small >> (letters.size() - 1 - j)) & 1) != 0;
        const char upper = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
        name[letters[j]] = wantSmall ? static_cast<char>(upper - 'A' + 'a') : upper;
      }
      if (name != component && entryExists(joinPath(directory, name))) return name;
    }
    return std::nullopt;
  }
  const std::vector<std::string> matches = entriesLike(directory, component);
  if (matches.empty()) return std::nullopt;
  return matches.front();
}

}  // namespace

bool entryExists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool isLinkToNothing(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode) &&
         ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

bool isDirectoryPath(const std::string& path) {
  struct stat info;
  return ::stat(path.empty() ? "." : path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string joinPath(const std::string& directory, const std::string& name) {
  return directory.empty() || directory.back() == '/' ? directory + name : directory + "/" + name;
}

std::string parentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string slashedPath(std::string_view dosPath) {
  std::string slashed(dosPath);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed;
}

bool lookupKeepsWhenPresent(const std::string& slashed) {
  return !slashed.empty() && slashed.find("//") == std::string::npos;
}

std::vector<std::string> entriesLike(const std::string& directory, const std::string& name) {
  std::vector<std::string> matches;
  const DirectoryHandle dir(::opendir(directory.empty() ? "." : directory.c_str()));
  if (!dir) return matches;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (equalIgnoringCase(entry->d_name, name)) matches.emplace_back(entry->d_name);
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

ResolvedPath resolvePath(std::string_view dosPath) {
  const std::string slashed = slashedPath(dosPath);
  // A path that exists exactly as written is what the walk below would return, component by
  // component; one lstat instead of one per component.
  const bool triedAsWritten = lookupKeepsWhenPresent(slashed);
  if (triedAsWritten && entryExists(slashed)) return {slashed, true};
  ResolvedPath result;
  std::string& resolved = result.path;
  std::size_t start = 0;
  if (!slashed.empty() && slashed[0] == '/') {
    resolved.push_back('/');
    start = 1;
  }
  bool lookUp = true;  // false once a directory part is missing: the rest cannot match anything
  bool lastLookedUp = false;
  while (start <= slashed.size()) {
    const std::size_t slash = slashed.find('/', start);
    const bool last = slash == std::string::npos;
    const std::string component = slashed.substr(start, last ? std::string::npos : slash - start);
    const std::string directory = resolved;
    std::string chosen = component;
    if (lookUp && !component.empty() && component != "." && component != "..") {
      const std::string exact = joinPath(directory, component);
      // The whole path as written is known to be missing.
      const bool knownMissing = last && triedAsWritten && exact == slashed;
      bool found = !knownMissing && entryExists(exact);
      if (!found) {
        if (auto match = findByCase(directory, component)) {
          chosen = *match;
          found = true;
        } else if (last) {
          chosen = capitals(component);
        } else {
          lookUp = false;
        }
      }
      if (last) {
        lastLookedUp = true;
        result.exists = found;
      }
    }
    if (!resolved.empty() && resolved.back() != '/') resolved.push_back('/');
    resolved += chosen;
    if (last) break;
    start = slash + 1;
    if (start == slashed.size()) {  // a trailing separator
      resolved.push_back('/');
      break;
    }
  }
  // A path that ends in a separator, "." or "..", or lies in a missing directory.
  if (!lastLookedUp) result.exists = entryExists(resolved);
  return result;
}

std::string systemPath(std::string_view dosPath) { return resolvePath(dosPath).path; }

FileIdentity identityOf(const struct stat& info) {
  return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

EntryType entryTypeOf(mode_t mode) {
  if (S_ISREG(mode)) return EntryType::regularFile;
  if (S_ISDIR(mode)) return EntryType::directory;
  if (S_ISFIFO(mode)) return EntryType::fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return EntryType::device;
  if (S_ISSOCK(mode)) return EntryType::socket;
  return EntryType::other;
}

// Every output is compared with every input and earlier output, so a file that is there as
// written (which is the file the lookup finds) is identified without the lookup.
std::optional<FileIdentity> identifyFile(std::string_view dosPath) {
  struct stat info;
  const std::string slashed = slashedPath(dosPath);
  if (lookupKeepsWhenPresent(slashed) && ::stat(slashed.c_str(), &info) == 0) {
    return identityOf(info);
  }
  if (::stat(systemPath(dosPath).c_str(), &info) != 0) return std::nullopt;
  return identityOf(info);
}

}  // namespace kelvanir
