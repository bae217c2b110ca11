// Location codes of the fatal error report: "SSSS:PPPP", where SSSS is the program's fixed
// segment and PPPP names the place that raised the failure. The README's table mirrors this list.
#pragma once

#include <array>
#include <cstdint>

namespace kelvanir {

// The first group of every location code.
constexpr std::uint16_t kLocationSegment = 0x1C4A;

enum class Location : std::uint16_t {
  // The configuration file.
  openConfiguration = 0x0110,
  readConfiguration = 0x0118,
  // Caller identification.
  openCallerLog = 0x0210,
  readCallerLog = 0x0218,
  openUsers = 0x0220,
  readUsers = 0x0228,
  // Conference selection.
  openFileAreas = 0x0310,
  createListFile = 0x0318,
  openConferences = 0x0320,
  readConferences = 0x0328,
  decodeConferenceName = 0x0330,
  decodeNetworkName = 0x0338,
  openSupplement = 0x0340,
  readSupplement = 0x0348,
  writeListFile = 0x0350,
  // Sorting.
  checkCommand = 0x0410,
  startInterpreter = 0x0418,
  restoreList = 0x0420,
  checkSortedList = 0x0428,
  // The display screen.
  createScreen = 0x0510,
  openListForScreen = 0x0518,
  readListForScreen = 0x0520,
  composeTitle = 0x0528,
  composeScreenLine = 0x0530,
  writeScreen = 0x0538,
  // Anywhere: memory ran out, or a failure without a place of its own.
  memory = 0x0F10,
  unknown = 0x0FF0,
};

// "1C4A:0110": both groups as four hexadecimal digits, A to F in capitals. Fixed storage, never
// allocated: the fatal error report writes it when memory has run out.
using LocationCode = std::array<char, 9>;
LocationCode locationCode(Location location);

}  // namespace kelvanir
