// Entries and failures in words.
#include "check/entry_words.h"

namespace kelvanir {

// Either separator counts, and the last one is kept: "BBS/USERS.DAT" gives "BBS/", and "/x" gives
// "/", so the root stays distinct from the empty string that stands for the current directory.
std::string directoryOf(const std::string& systemName) {
  const std::size_t slash = systemName.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : systemName.substr(0, slash + 1);
}

std::string failureWords(const Failure& failure, const std::string& detail, const CheckText& text) {
  std::string words = text.shownSystem(failure.words());
  if (!detail.empty()) words += " (" + text.shown(detail) + ")";
  return words;
}

std::string entryWords(const EntryFacts& facts, const CheckText& text, EntryUse use) {
  std::string words;
  // The type that follows describes what the link leads to, so this part ends in a comma and the
  // sentence runs on.
  if (facts.link) words = "a symbolic link to " + text.quoted(facts.linkTarget) + ", ";
  switch (facts.type) {
    case EntryType::missing:
      words += facts.link ? "which does not exist" : "not there";
      if (facts.directoryType != EntryType::directory) {
        words += "; its directory does not exist";
      } else if (!facts.directoryWritable) {
        const std::string directory = directoryOf(facts.systemName);
        words +=
            "; its directory (" +
            (directory.empty() ? std::string("the current directory") : text.shown(directory)) +
            ") takes no new entry from user " + text.shown(facts.user);
      }
      // A missing entry has no owner, mode or rights to tell, so the words end here.
      return words;
    case EntryType::regularFile:
      words += "a file";
      break;
    case EntryType::directory:
      words += "a directory";
      break;
    case EntryType::fifo:
      words += "a FIFO";
      break;
    case EntryType::device:
      words += "a device";
      break;
    case EntryType::socket:
      words += "a socket";
      break;
    case EntryType::other:
      words += "neither a file nor a directory";
      break;
  }
  // Without an owner, the mode and the user's rights are left out too; MemoryFileSystem::describe,
  // for one, sets no owner.
  if (!facts.owner.empty()) {
    static constexpr char kDigits[] = "01234567";
    // Each octal digit is three bits, the first being setuid, setgid and sticky. Mode 420 gives 0,
    // then 420 >> 6 = 6, then 52 & 7 = 4, then 4: "0644". The masks drop higher bits.
    const std::string mode = {kDigits[(facts.mode >> 9) & 7], kDigits[(facts.mode >> 6) & 7],
                              kDigits[(facts.mode >> 3) & 7], kDigits[facts.mode & 7]};
    words += " owned by " + text.shown(facts.owner) + " with mode " + mode + ", which user " +
             text.shown(facts.user);
    // For a program only the right to run it is told, whatever the read and write rights are.
    if (use == EntryUse::program) {
      words += facts.executable ? " may run" : " may not run";
    } else {
      words += " may " + std::string(facts.readable && facts.writable ? "read and write"
                                     : facts.readable                 ? "read but not write"
                                     : facts.writable                 ? "write but not read"
                                                                      : "neither read nor write");
    }
  }
  return words;
}

}  // namespace kelvanir
