// DOS paths on POSIX: each component looked up exactly, else without regard to the case of a to
// z, and the identity of the file a path names.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/file_system.h"

namespace kelvanir {

bool entryExists(const std::string& path);

// A symbolic link whose target does not exist: following it would create the target.
bool isLinkToNothing(const std::string& path);

bool isDirectoryPath(const std::string& path);

std::string joinPath(const std::string& directory, const std::string& name);

std::string parentOf(const std::string& path);

// A DOS path with its separators as the system's.
std::string slashedPath(std::string_view dosPath);

// True when the lookup of `slashed` returns it unchanged whenever it exists as written: no
// doubled separator, which the lookup would fold.
bool lookupKeepsWhenPresent(const std::string& slashed);

// A DOS path as the lookup resolves it, and whether an entry of that name was there.
struct ResolvedPath {
  std::string path;
  bool exists = false;
};

ResolvedPath resolvePath(std::string_view dosPath);

// The entries of `directory` ("" for the current one) whose names equal `name` without regard
// to the case of a to z, in byte order; none when it cannot be read.
std::vector<std::string> entriesLike(const std::string& directory, const std::string& name);

FileIdentity identityOf(const struct stat& info);

EntryType entryTypeOf(mode_t mode);

// The file that `dosPath` names now, looked up as an open looks it up.
std::optional<FileIdentity> identifyFile(std::string_view dosPath);

}  // namespace kelvanir
