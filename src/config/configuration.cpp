// Reading KELVAN.CFG.
#include "config/configuration.h"

#include "base/numbers.h"
#include "base/run_error.h"
#include "io/text_input.h"

namespace kelvanir {
namespace {

// The next line, which holds `setting`; a file that ends before it cannot be read to its end.
// Its line number is `number`, counted as the file's line ends are taken.
// `facts` learns the line.
Text readSetting(TextInput& file, std::int64_t number, std::string_view setting,
                 ConfigurationFacts& facts) {
  if (file.atEndOfText()) {
    throw RunError(ErrorKind::inputPastEndOfFile, Location::readConfiguration,
                   contentCause(kConfigurationName, lineName(number),
                                ErrorCause{"the file ends where ", setting, " should be"}.text()));
  }
  Text value = file.readTextLine();
  facts.read.push_back({number, Text(setting), value});
  return value;
}

}  // namespace

Configuration loadConfiguration(FileSystem& fs, ConfigurationFacts& facts) {
  TextInput file = openTextInput(fs, kConfigurationName, Location::openConfiguration,
                                 Location::readConfiguration);
  facts.lineEnds = file.lineEnds();
  Configuration configuration;
  for (std::size_t i = 0; i < kSettingLineCount; ++i) {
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
  facts.dataAfterLastPair = !file.atEndOfText();
  file.close();
  return configuration;
}

}  // namespace kelvanir
