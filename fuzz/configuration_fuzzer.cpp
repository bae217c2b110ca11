// The configuration loader on any KELVAN.CFG: it returns at most 20 networks, or fails only
// with "Input past end of file" or "Out of string space".
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/run_error.h"
#include "config/configuration.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kelvanir::fuzzing::MemoryFileSystem fs;
  fs.files[kelvanir::kConfigurationName] = std::string(reinterpret_cast<const char*>(data), size);
  try {
    kelvanir::ConfigurationFacts facts;
    const kelvanir::Configuration configuration = kelvanir::loadConfiguration(fs, facts);
    if (configuration.networks.size() > kelvanir::kMaxNetworks) {
      kelvanir::fuzzing::fail("more than 20 networks");
    }
  } catch (const kelvanir::RunError& error) {
    if (error.kind() != kelvanir::ErrorKind::inputPastEndOfFile &&
        error.kind() != kelvanir::ErrorKind::outOfStringSpace) {
      kelvanir::fuzzing::fail("unexpected failure kind");
    }
  }
  return 0;
}
