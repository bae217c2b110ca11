// Expected output files are written by hand in a readable notation: each line of the
// notation file is one line of output, ended there with CR LF. Inside a line
//   {N}   N blanks            {=N}  N bytes 205 (double rule)     {|}  one byte 179
//   {xHH} the byte with hexadecimal value HH
// Any other text, braces with other content included ("{head}"), stands for itself.
// A notation file ending in a line "{no line end}" leaves the last line without CR LF.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kelvanir::testing {

std::string decodeNotation(std::string_view notation);
std::string decodeNotationFile(const std::filesystem::path& path);

// "" when equal; else a description with the first differing offset and bytes around it.
std::string firstDifference(std::string_view expected, std::string_view actual);

}  // namespace kelvanir::testing
