// A readable description of a board's host files (board.txt of a golden case), turned into the
// bytes of USERS.DAT, MCONF.DAT, FAREA.DAT and USERS.SUP with the record builders.
//
// One record per line; fields are separated by "|", each either "key=value" or a bare word.
// Blank lines and lines starting with "#" are ignored. Values are trimmed, then decoded in the
// notation of notation.h, so "{3}" stands for three significant blanks and "{x8E}" for one byte.
//
//   directories | users=DATA/ | data=DATA/   where the files go, relative to the run directory
//                                             (default: the run directory itself; "users" takes
//                                             USERS.DAT, "data" the other three)
//   user | name=MARY JONES | second=MJ | security=20
//   conference | name=Chatter | network=ECHONET | security=10 | alias=1 | check=1
//   conference | name=Sysops | local          a conference without "network=" is local
//   conference | name=Topic {i} | network=X | repeat=30
//                                             30 records; "{i}" becomes 001, 002, ...
//   access | user=2 | conference=5 | flag=1   an AccessFlag in USERS.SUP
//   fileareas | 3                             FAREA.DAT with 3 records
//
// Users and conferences are numbered in file order from 1. USERS.DAT, MCONF.DAT and FAREA.DAT
// are always written (empty when the board has none); USERS.SUP only when the board has an
// "access" line, sized for every user and conference of the board.
#pragma once

#include <filesystem>
#include <map>
#include <string_view>

#include "support/temp_dir.h"

namespace kelvanir::testing {

// The host files of a board, by path relative to the run directory. Throws
// std::invalid_argument naming the line for a line it cannot read.
std::map<std::filesystem::path, Bytes> buildBoardFiles(std::string_view description);

}  // namespace kelvanir::testing
