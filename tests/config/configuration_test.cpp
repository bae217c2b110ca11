/*
 * Writes small KELVAN.CFG files into a temporary directory and loads them through the real system
 * file system, so that line splitting, end of file and name lookup are checked together. The file
 * has fifteen setting lines first, then Key and Title lines in pairs. Most tests start from the
 * same fifteen lines and change only what follows or ends them, so an expected line number is 15
 * plus the network lines read before it.
 */
#include "config/configuration.h"

#include <gtest/gtest.h>

#include "io/system_platform.h"
#include "support/error_matchers.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::crlfLines;
using testing::TempDir;
using testing::writeFile;

// One entry for each setting, in the order the loader reads them. The empty entries, the quotes
// and comma, and the spaces around the last entry show whether a line is split, unquoted or
// trimmed.
std::vector<std::string> fifteenLines() {
  return {"first ignored", "",       "C:\\BBS\\",       "DATA\\", "",
          "SCREENS\\",     "{head}", "{tail}",          "1",      "[r]",
          "[t]",           "[n]",    "[m], \"quoted\"", "[a]",    " [p] "};
}

// The directory object is declared first, so it outlives the load and is gone before the next call
// writes its own file.
Configuration loadFrom(std::string_view bytes) {
  TempDir dir;
  writeFile("KELVAN.CFG", bytes);
  auto fs = makeSystemFileSystem();
  ConfigurationFacts facts;
  return loadConfiguration(*fs, facts);
}

TEST(ConfigurationTest, SettingsAreTakenWhole) {
  auto lines = fifteenLines();
  // Spaces before and after a Key or Title belong to the value, just as in the settings.
  lines.insert(lines.end(), {"echonet  ", "Echo Net", " Local", "  Local Conferences "});
  const Configuration c = loadFrom(crlfLines(lines));
  const Settings& s = c.settings;
  EXPECT_EQ(s.ignoredLine1, "first ignored");
  EXPECT_EQ(s.ignoredLine2, "");
  EXPECT_EQ(s.userDir, "C:\\BBS\\");
  EXPECT_EQ(s.dataDir, "DATA\\");
  EXPECT_EQ(s.logDir, "");
  EXPECT_EQ(s.screenDir, "SCREENS\\");
  EXPECT_EQ(s.pageHead, "{head}");
  EXPECT_EQ(s.pageTail, "{tail}");
  EXPECT_EQ(s.sortFlag, "1");
  EXPECT_EQ(s.ruleCode, "[r]");
  EXPECT_EQ(s.titleCode, "[t]");
  EXPECT_EQ(s.numberCode, "[n]");
  EXPECT_EQ(s.nameCode, "[m], \"quoted\"");
  EXPECT_EQ(s.aliasCode, "[a]");
  EXPECT_EQ(s.pageCode, " [p] ");
  ASSERT_EQ(c.networks.size(), 2u);
  EXPECT_EQ(c.networks[0].key, "echonet  ");
  EXPECT_EQ(c.networks[0].title, "Echo Net");
  EXPECT_EQ(c.networks[1].key, " Local");
  EXPECT_EQ(c.networks[1].title, "  Local Conferences ");
}

TEST(ConfigurationTest, WhereTheFileEnds) {
  const std::string base = crlfLines(fifteenLines());
  const struct {
    const char* name;
    std::string bytes;
    std::size_t networks;
  } rows[] = {
      {"exactly fifteen lines", base, 0},
      {"last Title without line end", base + "K1\r\nT1", 1},
      {"last Title with one line end", base + "K1\r\nT1\r\n", 1},
      {"byte 26 after a pair",
       base + "K1\r\nT1\r\n\x1A"
              "K2\r\n",
       1},
      {"byte 26 right after line 15",
       base + "\x1A"
              "K1\r\nT1\r\n",
       0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(loadFrom(row.bytes).networks.size(), row.networks);
  }
}

TEST(ConfigurationTest, ShortFilesAreInputPastEndOfFile) {
  const std::string base = crlfLines(fifteenLines());
  auto fourteen = fifteenLines();
  fourteen.pop_back();
  const struct {
    const char* name;
    std::string bytes;
    const char* cause;
  } rows[] = {
      {"fourteen lines", crlfLines(fourteen),
       "KELVAN.CFG line 15: the file ends where PageCode should be"},
      {"empty file", "", "KELVAN.CFG line 1: the file ends where IgnoredLine1 should be"},
      {"Key without Title", base + "K1\r\n",
       "KELVAN.CFG line 17: the file ends where Title 1 should be"},
      {"two line ends after the last Title", base + "K1\r\nT1\r\n\r\n",
       "KELVAN.CFG line 19: the file ends where Title 2 should be"},
      {"byte 26 inside line 15",
       crlfLines(fourteen) + "\x1A"
                             "tail\r\n",
       "KELVAN.CFG line 15: the file ends where PageCode should be"},
      {"LF-only lines in a file with a CR are one line",
       crlfLines({"first", "", ""}) + "UserDir\nDataDir\n",
       "KELVAN.CFG line 5: the file ends where LogDir should be"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_RUN_ERROR_CAUSE(loadFrom(row.bytes), ErrorKind::inputPastEndOfFile,
                           Location::readConfiguration, row.cause);
  }
}

TEST(ConfigurationTest, MissingFileIsFileNotFound) {
  TempDir dir;
  auto fs = makeSystemFileSystem();
  ConfigurationFacts facts;
  EXPECT_RUN_ERROR(loadConfiguration(*fs, facts), ErrorKind::fileNotFound,
                   Location::openConfiguration);
}

TEST(ConfigurationTest, FoundWhateverTheCaseOfItsName) {
  TempDir dir;
  writeFile("kelvan.cfg", crlfLines(fifteenLines()));
  auto fs = makeSystemFileSystem();
  ConfigurationFacts facts;
  EXPECT_EQ(loadConfiguration(*fs, facts).settings.ignoredLine1, "first ignored");
}

TEST(ConfigurationTest, ReadingStopsAfterTheTwentiethPair) {
  auto lines = fifteenLines();
  for (int k = 1; k <= 20; ++k)
    lines.insert(lines.end(), {"KEY" + std::to_string(k), "T" + std::to_string(k)});
  // Fifteen settings and twenty pairs make 55 lines, the most that is read.
  const std::string twenty = crlfLines(lines);
  // A 21st pair, complete or not, is never read.
  for (const std::string& extra :
       {std::string("KEY21\r\nT21\r\n"), std::string("KEY21\r\n"), std::string("\r\n\r\n\r\n")}) {
    SCOPED_TRACE(extra);
    // Reading on would fail for the lone KEY21, and for the three empty lines, which make one
    // empty pair and a Key without Title.
    const Configuration c = loadFrom(twenty + extra);
    ASSERT_EQ(c.networks.size(), 20u);
    EXPECT_EQ(c.networks[19].key, "KEY20");
    EXPECT_EQ(c.networks[19].title, "T20");
  }
}

}  // namespace
}  // namespace kelvanir
