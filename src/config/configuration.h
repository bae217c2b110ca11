// KELVAN.CFG: the positional lines of the settings (kSettingLines), then one Key and Title line
// pair per network up to the end of the data. Every line is taken whole; nothing is trimmed, split
// or validated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "base/text.h"
#include "io/file_system.h"
#include "io/text_input.h"

namespace kelvanir {

constexpr std::size_t kMaxNetworks = 20;
constexpr const char* kConfigurationName = "KELVAN.CFG";

struct Settings {
  Text ignoredLine1;
  Text ignoredLine2;
  Text userDir;    // directory prefix of USERS.DAT
  Text dataDir;    // directory prefix of MCONF.DAT, FAREA.DAT and USERS.SUP
  Text logDir;     // directory prefix of CALLERS.LOG
  Text screenDir;  // directory prefix of MSGALL.BBS
  Text pageHead;
  Text pageTail;
  Text sortFlag;
  Text ruleCode;
  Text titleCode;
  Text numberCode;
  Text nameCode;
  Text aliasCode;
  Text pageCode;
};

// The positional settings, line 1 first: the name a cause and the check give each, and where
// it goes. A new setting is a row here and a member of Settings.
struct SettingLine {
  const char* name;
  Text Settings::*member;
};
inline constexpr SettingLine kSettingLines[] = {
    {"IgnoredLine1", &Settings::ignoredLine1},
    {"IgnoredLine2", &Settings::ignoredLine2},
    {"UserDir", &Settings::userDir},
    {"DataDir", &Settings::dataDir},
    {"LogDir", &Settings::logDir},
    {"ScreenDir", &Settings::screenDir},
    {"PageHead", &Settings::pageHead},
    {"PageTail", &Settings::pageTail},
    {"SortFlag", &Settings::sortFlag},
    {"RuleCode", &Settings::ruleCode},
    {"TitleCode", &Settings::titleCode},
    {"NumberCode", &Settings::numberCode},
    {"NameCode", &Settings::nameCode},
    {"AliasCode", &Settings::aliasCode},
    {"PageCode", &Settings::pageCode},
};
constexpr std::size_t kSettingLineCount = std::size(kSettingLines);

// The lines of network k's pair, from 1: Key k, then Title k, after the positional settings.
constexpr std::int64_t keyLineNumber(std::size_t k) {
  return static_cast<std::int64_t>(kSettingLineCount + 2 * k - 1);
}
constexpr std::int64_t titleLineNumber(std::size_t k) { return keyLineNumber(k) + 1; }

struct NetworkEntry {
  Text key;    // the network name of the conference file, matched in capitals
  Text title;  // the network's heading on the display screen
};

struct Configuration {
  Settings settings;
  std::vector<NetworkEntry> networks;  // network k is networks[k - 1]
};

// One line of the file as a run read it.
struct SettingRead {
  std::int64_t line = 0;  // from 1, as the file's line ends are taken
  Text setting;           // "UserDir", "Key 1"
  Text value;
};

// What the configuration check reports about the file beyond its values.
struct ConfigurationFacts {
  LineEnds lineEnds = LineEnds::crLf;
  bool dataAfterLastPair = false;  // the 20th pair is followed by data that is never read
  // Every line read, in order; when the file cannot be read to its end, those before it.
  std::vector<SettingRead> read;
};

// Reads KELVAN.CFG from the current directory. A missing file is "File not found"; fewer lines
// than the positional settings, or a Key without its Title, is "Input past end of file". Reading
// stops after the 20th pair: nothing further in the file is read. `facts` receives what the check
// reports, as far as the file was read.
Configuration loadConfiguration(FileSystem& fs, ConfigurationFacts& facts);

}  // namespace kelvanir
