// What a system path names on POSIX, and what an open of it would give, for the user running
// the program.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "io/file_system.h"

namespace kelvanir {

// The names of users by number, each looked up once: every look-up reads the user database
// through, a description names two users (the owner and the user who asks), and the check
// describes hundreds of entries, nearly all of one owner.
class AccountNames {
 public:
  // The user's name, or its number when it has none.
  std::string nameOf(uid_t uid);

 private:
  std::vector<std::pair<uid_t, std::string>> known_;
};

// The facts of `path`, the system path the lookup found (empty: the working directory); the
// users are named by `names`.
EntryFacts describeEntry(const std::string& path, AccountNames& names);

// What the file system's open of `path`, the system path the lookup found, would give now.
OpenOutlook predictOpenAt(const std::string& path, OpenWay way);

}  // namespace kelvanir
