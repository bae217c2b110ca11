// The one place through which the program opens files: it checks the path text for a bad file
// name, has the file system open it, and raises any failure with the caller's location.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "base/location.h"
#include "io/file_system.h"

namespace kelvanir {

// True when the path text holds a byte below 32, one of " + , ; < = > [ ] | * ?, or a colon
// anywhere but right after a drive letter at the start.
bool isBadFileName(std::string_view path);

// True when `path` begins with a drive letter and a colon ("C:"), which DOS paths may.
bool beginsWithDriveLetter(std::string_view path);
// The place of the first such byte, nothing for a good name.
std::optional<std::size_t> badFileNameAt(std::string_view path);

// Closes and releases a file that was only read from, if it is still open: a failed close
// loses nothing then, so it is not reported.
void closeAfterReading(std::unique_ptr<File>& file);

// Raises "Bad file name" at `at`, with its cause, when `path` is one; opened `way`.
void raiseIfBadFileName(std::string_view path, OpenWay way, Location at);

// Opens `path`; raises "Bad file name" or the system's failure at `at`, with its cause. Never
// returns null.
std::unique_ptr<File> openFile(FileSystem& fs, std::string_view path, OpenWay way, Location at);

// The causes of the file system's failures, `path` as the run used it: "cannot open <path> for
// reading" (the files the run only reads, the record files included, which it opens with the
// widest access granted) or "for writing" (the outputs); "cannot read <path>", "cannot find the
// length of <path>", "cannot write <path>", "cannot close <path>", "cannot rename <path> to
// <to>", "cannot remove <path>"; each followed by ": " and the failure's words.
ErrorCause openCause(std::string_view path, OpenWay way, const Failure& failure);

// The mode an open of `way` is named by: " for reading" or " for writing", as above.
std::string_view openModeWords(OpenWay way);
ErrorCause stepCause(FileStep step, std::string_view path, const Failure& failure);
ErrorCause renameCause(std::string_view from, std::string_view to, const Failure& failure);

// Raises `failure` of `step` on `path` at `at`, with its cause, unless it is none.
void raiseIfFailed(const Failure& failure, FileStep step, std::string_view path, Location at);

}  // namespace kelvanir
