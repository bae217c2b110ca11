// Reading KELVAN.CFG.
#include "config/configuration.h"

#include <array>

#include "base/numbers.h"
#include "base/run_error.h"
#include "io/text_input.h"

namespace kelvanir {
namespace {

// The next line, which holds `setting`; a file that ends before it cannot be read to its end.
// Its line number is `number`, counted as the file's line ends are taken.
// `facts`, when given, learns the line.
Text readSetting(TextInput& file, std::int64_t number, std::string_view setting,
                 ConfigurationFacts* facts) {
  if (file.atEndOfText()) {
    throw RunError(ErrorKind::inputPastEndOfFile, Location::readConfiguration,
                   contentCause(kConfigurationName, lineName(number),
                                ErrorCause{"the file ends where ", setting, " should be"}.text()));
  }
  Text value = file.readTextLine();
  if (facts != nullptr) facts->read.push_back({number, Text(setting), value});
  return value;
}

// The fifteen positional settings, line 1 first: the name a cause gives each, and where it goes.
struct SettingLine {
  const char* name;
  Text Settings::*member;
};
constexpr std::array<SettingLine, 15> kSettingLines = {{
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
}};

}  // namespace

Configuration loadConfiguration(FileSystem& fs, ConfigurationFacts* facts) {
  TextInput file = openTextInput(fs, kConfigurationName, Location::openConfiguration,
                                 Location::readConfiguration);
  if (facts != nullptr) facts->lineEnds = file.lineEnds();
  Configuration configuration;
  for (std::size_t i = 0; i < kSettingLines.size(); ++i) {
    const SettingLine& setting = kSettingLines[i];
    configuration.settings.*setting.member =
        readSetting(file, static_cast<std::int64_t>(i + 1), setting.name, facts);
  }
  while (configuration.networks.size() < kMaxNetworks && !file.atEndOfText()) {
    const std::size_t k = configuration.networks.size() + 1;
    const Text number = decimalText(static_cast<std::int64_t>(k));
    NetworkEntry network;
    network.key = readSetting(file, keyLineNumber(k), "Key " + number, facts);
    network.title = readSetting(file, titleLineNumber(k), "Title " + number, facts);
    configuration.networks.push_back(std::move(network));
  }
  if (facts != nullptr) facts->dataAfterLastPair = !file.atEndOfText();
  file.close();
  return configuration;
}

}  // namespace kelvanir
