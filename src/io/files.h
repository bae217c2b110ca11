// The one place through which the program opens files: it checks the path text for a bad file
// name, has the file system open it, and raises any failure with the caller's location.
#pragma once

#include <memory>
#include <string_view>

#include "base/location.h"
#include "io/file_system.h"

namespace kelvanir {

// True when the path text holds a byte below 32, one of " + , ; < = > [ ] | * ?, or a colon
// anywhere but right after a drive letter at the start.
bool isBadFileName(std::string_view path);

// Closes and releases a file that was only read from, if it is still open: a failed close
// loses nothing then, so it is not reported.
void closeAfterReading(std::unique_ptr<File>& file);

// Opens `path`; raises "Bad file name" or the system's failure at `at`. Never returns null.
std::unique_ptr<File> openFile(FileSystem& fs, std::string_view path, OpenWay way, Location at);

}  // namespace kelvanir
