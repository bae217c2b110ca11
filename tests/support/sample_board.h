// The sample board of examples/board (KELVAN.CFG and the BBS/ directory), copied into a test's
// own directory so that the test may change it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace kelvanir::testing {

// Copies the sample board into `dir`, which exists.
void copySampleBoard(const std::filesystem::path& dir);

// Replaces line `number` (from 1) of the KELVAN.CFG in `dir`, whose lines end in CR LF, by
// `text`.
void replaceConfigurationLine(const std::filesystem::path& dir, std::size_t number,
                              const std::string& text);

}  // namespace kelvanir::testing
