// KELVAN.CFG by its settings, so that a fixture names what it sets and a new setting moves no
// other one:
//   ConfigurationBuilder().set(&Settings::sortFlag, "1").network("EchoNet", "Echo Net").bytes()
// Every setting not set is an empty line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "config/configuration.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {

class ConfigurationBuilder {
 public:
  ConfigurationBuilder& set(Text Settings::*setting, std::string_view value);
  // The directory settings UserDir, DataDir, LogDir and ScreenDir at once.
  ConfigurationBuilder& directories(std::string_view user, std::string_view data,
                                    std::string_view log, std::string_view screen);
  // One more Key and Title pair.
  ConfigurationBuilder& network(std::string_view key, std::string_view title);
  // The lines in the file's order, without their line ends.
  std::vector<std::string> lines() const;
  // The file, every line ended by CR LF.
  Bytes bytes() const { return crlfLines(lines()); }

 private:
  Settings settings_;
  std::vector<NetworkEntry> networks_;
};

}  // namespace kelvanir::testing
