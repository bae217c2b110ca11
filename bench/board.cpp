// Board generation: every byte comes from the shape and a fixed pseudo-random sequence.
#include "board.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace kelvanir::bench {
namespace {

namespace fs = std::filesystem;

// Fills a directory with a configuration, the host data files and a stamp, all derived from a
// BoardShape. ensureBoard compares the stamp with describe() and calls generateBoard when they
// differ. generateBoard passes one Random by reference through the writers in turn, so a draw
// added, removed or moved in one of them changes the values that every later draw gives.
constexpr const char* kCallerName = "KELVIN Q CALLER";
constexpr std::int16_t kCallerSecurity = 100;
constexpr const char* kStampName = "BOARD.TXT";

// SplitMix64: the state advances by a fixed constant and the output is a mix of it, so equal seeds
// give equal sequences.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Gives 0 to n - 1. n must be positive: 0 would divide by zero, and a negative n would become a
  // huge unsigned divisor.
  std::int64_t below(std::int64_t n) {
    return static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(n));
  }

 private:
  std::uint64_t state_;
};

// Stores the low byte first whatever the host's byte order: 200 becomes C8 00.
void putInt16(std::uint8_t* at, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  at[0] = static_cast<std::uint8_t>(bits & 0xFF);
  at[1] = static_cast<std::uint8_t>(bits >> 8);
}

// Adds no terminator or padding and checks no length: the text must fit its field, and the
// record's earlier fill supplies the bytes after it.
void putText(std::uint8_t* at, std::string_view text) { std::memcpy(at, text.data(), text.size()); }

class Output {
 public:
  explicit Output(const fs::path& path) : file_(path, std::ios::binary | std::ios::trunc) {
    if (!file_) throw std::runtime_error("cannot write " + path.string());
  }
  void write(const void* bytes, std::size_t n) {
    file_.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  }
  void line(std::string_view text) {
    file_.write(text.data(), static_cast<std::streamsize>(text.size()));
    file_.write("\r\n", 2);
  }

 private:
  std::ofstream file_;
};

// Pads to two digits, 3 to NET03 and 12 to NET12. The configuration and the conference records
// both build their names here, so they agree.
std::string networkName(std::int64_t k) {
  const std::string digits = std::to_string(k);
  return (digits.size() < 2 ? "NET0" : "NET") + digits;
}

void writeConfiguration(const fs::path& directory, const BoardShape& shape) {
  Output cfg(directory / "KELVAN.CFG");
  cfg.line("Kelvanir benchmark board");
  cfg.line(shape.describe());
  cfg.line("BBS\\");
  cfg.line("BBS\\");
  cfg.line("BBS\\");
  cfg.line("");
  cfg.line("@CLS@");
  cfg.line("@PAUSE@");
  cfg.line(shape.sorting ? "1" : "0");
  cfg.line("@X09");
  cfg.line("@X0E");
  cfg.line("@X0B");
  cfg.line("@X0F");
  cfg.line("@X0C");
  cfg.line("@X07");
  for (std::int64_t k = 1; k <= shape.networks; ++k) {
    if (k == 1) {
      cfg.line("Local");
      cfg.line("Local Conferences");
    } else {
      // Small letters and trailing blanks in a Key still match the network name.
      std::string key = networkName(k);
      // Network 2 becomes "Net02" while network 3 stays "NET03".
      if (k % 2 == 0) key[1] = 'e', key[2] = 't';
      cfg.line(key + "  ");
      cfg.line("Message Network " + std::to_string(k));
    }
  }
}

constexpr std::array<std::string_view, 16> kWords = {
    "General", "Chatter",   "Sysop",   "Hardware", "Software", "Games",  "Music", "Movies",
    "Trading", "Ham radio", "Science", "Politics", "Humour",   "Coding", "Retro", "Support",
};

void writeConferences(const fs::path& bbs, const BoardShape& shape, Random& random) {
  Output out(bbs / "MCONF.DAT");
  std::vector<std::uint8_t> record(256);
  for (std::int64_t c = 1; c <= shape.conferences; ++c) {
    std::fill(record.begin(), record.end(), std::uint8_t{0});
    // Mostly within the caller's level; a few above it.
    const std::int16_t security =
        random.below(20) == 0 ? 200 : static_cast<std::int16_t>(random.below(kCallerSecurity + 1));
    putInt16(&record[0], security);
    // Deals the conferences out in turn: with 10 networks, conference 10 gets network 10 and
    // conference 11 network 1 again. The test for 0 avoids a remainder by zero.
    const std::int64_t network = shape.networks == 0 ? 0 : (c - 1) % shape.networks + 1;
    const bool orphan = random.below(25) == 0;  // names a network the board does not carry
    // 0 marks a local conference, whose network name the reader ignores. An orphan on network 1
    // needs the 1, or its unknown name would go unseen.
    putInt16(&record[2], network == 1 && !orphan ? 0 : 1);
    putInt16(&record[10], random.below(100) < shape.supplementPercent ? 1 : 0);
    putInt16(&record[14], random.below(4) == 0 ? 1 : 0);
    std::string name(kWords[static_cast<std::size_t>(random.below(kWords.size()))]);
    // The target length, 12 to 35, is drawn afresh at each test, so the number of draws differs
    // between conferences.
    while (name.size() < 12 + static_cast<std::size_t>(random.below(24))) {
      name += ' ';
      name += kWords[static_cast<std::size_t>(random.below(kWords.size()))];
    }
    // A name of 34 bytes can still gain a blank and "Ham radio", making 44. The cut to 40 leaves
    // the last byte of the 41-byte field as the NUL that the reader requires.
    name.resize(std::min<std::size_t>(name.size(), 40));
    putText(&record[20], name);
    putText(&record[61], orphan ? std::string("ORPHAN") : networkName(network));
    out.write(record.data(), record.size());
  }
}

void writeUsers(const fs::path& bbs, const BoardShape& shape, Random& random) {
  Output out(bbs / "USERS.DAT");
  std::vector<std::uint8_t> record(256);
  for (std::int64_t n = 1; n <= shape.users; ++n) {
    std::fill(record.begin(), record.end(), std::uint8_t{' '});
    char name[48];
    char second[48];
    if (n == shape.caller()) {
      std::snprintf(name, sizeof name, "%s", kCallerName);
      std::snprintf(second, sizeof second, "KQC");
    } else {
      std::snprintf(name, sizeof name, "USER %07lld", static_cast<long long>(n));
      std::snprintf(second, sizeof second, "HANDLE %07lld", static_cast<long long>(n));
    }
    // The text ends before the NUL that snprintf wrote, so the rest of the field keeps its blanks.
    putText(&record[0], name);
    putText(&record[200], second);
    putInt16(&record[133],
             n == shape.caller() ? kCallerSecurity : static_cast<std::int16_t>(random.below(120)));
    out.write(record.data(), record.size());
  }
}

void writeCallerLog(const fs::path& bbs, const BoardShape& shape, Random& random) {
  Output out(bbs / "CALLERS.LOG");
  const std::int64_t callerLine = std::max<std::int64_t>(1, shape.logLines - 3);
  char line[128];
  for (std::int64_t i = 1; i <= shape.logLines; ++i) {
    const auto minute = static_cast<int>(i % 60);
    const auto hour = static_cast<int>((i / 60) % 24);
    // Tested first, so that the caller's logon wins over the pattern of five. Other logons need i
    // < callerLine, which makes this the last logon in the log.
    if (i == callerLine) {
      std::snprintf(line, sizeof line, "%s logged on at %02d:%02d, node 1", kCallerName, hour,
                    minute);
    } else if (i % 5 == 0 && i < callerLine) {
      std::snprintf(
          line, sizeof line, "USER %07lld logged on at %02d:%02d, node %d",
          static_cast<long long>(1 + random.below(std::max<std::int64_t>(1, shape.users - 1))),
          hour, minute, static_cast<int>(1 + random.below(4)));
    } else if (i % 5 == 1) {
      std::snprintf(line, sizeof line, "   Logged off at %02d:%02d", hour, minute);
    } else {
      std::snprintf(line, sizeof line, "   Downloaded FILE%04d.ZIP (%d bytes) from area %d",
                    static_cast<int>(random.below(10000)), static_cast<int>(random.below(900000)),
                    static_cast<int>(1 + random.below(50)));
    }
    out.line(line);
  }
}

// FAREA.DAT only counts; USERS.SUP holds every user's record, but only the caller's is
// written, the rest are holes that read as NUL.
void writeSparseFiles(const fs::path& bbs, const BoardShape& shape, Random& random) {
  { std::ofstream create(bbs / "FAREA.DAT", std::ios::binary | std::ios::trunc); }
  // resize_file needs an existing file, hence the creation just before. 50 areas give 64000 bytes.
  fs::resize_file(bbs / "FAREA.DAT", static_cast<std::uintmax_t>(shape.fileAreas * 1280));

  const fs::path sup = bbs / "USERS.SUP";
  // O_TRUNC drops any earlier contents; without it, an old caller's record could remain where a
  // hole is expected.
  const int fd = ::open(sup.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + sup.string());
  const std::int64_t length = shape.supplementLength();
  std::vector<std::uint8_t> record(static_cast<std::size_t>(length), 0);
  for (std::int64_t c = 1; c <= shape.conferences; ++c) {
    // Conference c owns the ten bytes from 10 * (c - 1), and the flag sits two bytes in: offset 2
    // for conference 1, 12 for conference 2. About one in ten stays 0.
    if (random.below(10) != 0) putInt16(&record[static_cast<std::size_t>(10 * c - 8)], 1);
  }
  // Records count from 1. With the default shape a record is 10100 bytes, so caller 1000 starts at
  // 10089900.
  const off_t start = static_cast<off_t>(length * (shape.caller() - 1));
  // The write ends with the caller's record; ftruncate then extends the file over the users after
  // it without storing their bytes.
  if (::pwrite(fd, record.data(), record.size(), start) != static_cast<ssize_t>(record.size()) ||
      ::ftruncate(fd, static_cast<off_t>(length * shape.users)) != 0) {
    ::close(fd);
    throw std::runtime_error("cannot write " + sup.string());
  }
  ::close(fd);
}

}  // namespace

// Must name every setting that affects the files, or ensureBoard would keep a board of another
// shape. It prints caller(), so callerRecord 0 and callerRecord equal to users count as the same
// board.
std::string BoardShape::describe() const {
  std::ostringstream text;
  text << "conferences=" << conferences << " networks=" << networks << " users=" << users
       << " caller=" << caller() << " log=" << logLines << " supplement=" << supplementPercent
       << "% fileareas=" << fileAreas << " sort=" << (sorting ? "on" : "off");
  return text.str();
}

void generateBoard(const fs::path& directory, const BoardShape& shape) {
  const fs::path bbs = directory / "BBS";
  fs::create_directories(bbs);
  Random random(20261223);
  writeConfiguration(directory, shape);
  writeConferences(bbs, shape, random);
  writeUsers(bbs, shape, random);
  writeCallerLog(bbs, shape, random);
  writeSparseFiles(bbs, shape, random);
  // Written last, so in a new directory a generation that throws leaves no stamp and the next
  // ensureBoard starts again.
  std::ofstream(directory / kStampName, std::ios::trunc) << shape.describe() << '\n';
}

// Looks at the stamp alone: after a change to the writers or the seed, an existing board is kept
// until its stamp is removed or generateBoard is called directly.
void ensureBoard(const fs::path& directory, const BoardShape& shape) {
  std::ifstream stamp(directory / kStampName);
  std::string line;
  if (stamp && std::getline(stamp, line) && line == shape.describe()) return;
  generateBoard(directory, shape);
}

}  // namespace kelvanir::bench
