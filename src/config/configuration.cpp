// Reading KELVAN.CFG.
#include "config/configuration.h"

#include <array>

#include "io/text_input.h"

namespace kelvanir {

Configuration loadConfiguration(FileSystem& fs, ConfigurationFacts* facts) {
  TextInput file = openTextInput(fs, kConfigurationName, Location::openConfiguration,
                                 Location::readConfiguration);
  if (facts != nullptr) facts->lineEnds = file.lineEnds();
  Configuration configuration;
  Settings& s = configuration.settings;
  const std::array<Text*, 15> lines = {
      &s.ignoredLine1, &s.ignoredLine2, &s.userDir,  &s.dataDir,   &s.logDir,
      &s.screenDir,    &s.pageHead,     &s.pageTail, &s.sortFlag,  &s.ruleCode,
      &s.titleCode,    &s.numberCode,   &s.nameCode, &s.aliasCode, &s.pageCode,
  };
  for (Text* line : lines) *line = file.readTextLine();
  while (configuration.networks.size() < kMaxNetworks && !file.atEndOfText()) {
    NetworkEntry network;
    network.key = file.readTextLine();
    network.title = file.readTextLine();
    configuration.networks.push_back(std::move(network));
  }
  if (facts != nullptr) facts->dataAfterLastPair = !file.atEndOfText();
  file.close();
  return configuration;
}

}  // namespace kelvanir
