// A record of every entry below a directory, to show that a run or a check changed nothing
// (or exactly what it changed).
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace kelvanir::testing {

// Path relative to the root, in generic form, to a description of the entry: a file by its
// bytes, a directory as "<directory>", a symbolic link as "<link to TARGET>", a FIFO or device
// as "<special file>", each followed by " mode " and its permission bits.
using Snapshot = std::map<std::string, std::string>;

Snapshot snapshot(const std::filesystem::path& root);

}  // namespace kelvanir::testing
