#include "support/configuration_builder.h"

namespace kelvanir::testing {

ConfigurationBuilder& ConfigurationBuilder::set(Text Settings::*setting, std::string_view value) {
  settings_.*setting = Text(value);
  return *this;
}

ConfigurationBuilder& ConfigurationBuilder::directories(std::string_view user,
                                                        std::string_view data, std::string_view log,
                                                        std::string_view screen) {
  return set(&Settings::userDir, user)
      .set(&Settings::dataDir, data)
      .set(&Settings::logDir, log)
      .set(&Settings::screenDir, screen);
}

ConfigurationBuilder& ConfigurationBuilder::network(std::string_view key, std::string_view title) {
  networks_.push_back({Text(key), Text(title)});
  return *this;
}

std::vector<std::string> ConfigurationBuilder::lines() const {
  std::vector<std::string> lines;
  for (const SettingLine& line : kSettingLines) lines.push_back(settings_.*line.member);
  for (const NetworkEntry& network : networks_) {
    lines.push_back(network.key);
    lines.push_back(network.title);
  }
  return lines;
}

}  // namespace kelvanir::testing
