// An entry of the file system in words for the sysop, from the facts that the system checks:
// what it is, where a link leads, its owner and mode, and what the user running the check may
// do with it.
#pragma once

#include <string>

#include "check/check_text.h"
#include "io/file_system.h"

namespace kelvanir {

// What an entry is used for, which decides what the words say the user may do with it.
enum class EntryUse { file, program };

// "a file owned by root with mode 0644, which user bbs may read but not write"; "not there;
// its directory (BBS/) takes no new entry from user bbs"; for a program, "... which user bbs
// may not run". Names are shown as `text` shows them.
std::string entryWords(const EntryFacts& facts, const CheckText& text, EntryUse use);

// A failure's reason in the system's words, and `detail` in brackets when there is one, each
// shown by `text`: the detail may hold where a link leads or what a script's first line names.
std::string failureWords(const Failure& failure, const std::string& detail, const CheckText& text);

// The directory part of a system path, "" for the current directory.
std::string directoryOf(const std::string& systemName);

}  // namespace kelvanir
