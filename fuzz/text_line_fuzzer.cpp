// The text-line reader on any bytes and any read-block size: the lines and the line ends must
// not depend on where the blocks split the data, must be those of the rule applied byte by
// byte, no line may exceed 32,767 bytes, and a failure may only be "Out of string space"; the
// lines found holding a text are those of searching every line. The first byte chooses the
// block size; the rest is the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/run_error.h"
#include "fuzz_support.h"
#include "io/text_input.h"

namespace {

using kelvanir::ErrorKind;
using kelvanir::RunError;

struct Reading {
  std::vector<std::string> lines;
  ErrorKind failure = ErrorKind::none;
  kelvanir::LineEnds lineEnds = kelvanir::LineEnds::crLf;
};

// `viewed`: every line is read as a view, as the caller log is read.
Reading readAll(std::string_view bytes, std::size_t blockSize, bool viewed) {
  Reading reading;
  kelvanir::TextInput input(std::make_unique<kelvanir::fuzzing::MemoryFile>(bytes), "KELVAN.CFG",
                            kelvanir::Location::readConfiguration, blockSize);
  try {
    while (!input.atEndOfText()) {
      if (viewed) {
        reading.lines.emplace_back(input.readTextLineView());
      } else {
        reading.lines.push_back(input.readTextLine());
      }
      if (reading.lines.back().size() > 32767) kelvanir::fuzzing::fail("line over 32,767 bytes");
      if (reading.lines.size() > bytes.size()) kelvanir::fuzzing::fail("more lines than bytes");
    }
    // Past the end, a further read is "Input past end of file".
    try {
      input.readTextLine();
      kelvanir::fuzzing::fail("a read past the end returned a line");
    } catch (const RunError& error) {
      if (error.kind() != ErrorKind::inputPastEndOfFile) kelvanir::fuzzing::fail("wrong end kind");
    }
  } catch (const RunError& error) {
    reading.failure = error.kind();
    if (reading.failure != ErrorKind::outOfStringSpace) kelvanir::fuzzing::fail("unexpected kind");
  }
  reading.lineEnds = input.lineEnds();
  input.close();
  return reading;
}

// The last line that holds "logged on", as the caller log is searched: its number, line and
// place must be those of searching every line read; a failure the same.
struct Found {
  std::int64_t number = 0;  // 0 when no line holds it
  std::string line;
  std::size_t place = 0;
  ErrorKind failure = ErrorKind::none;
  bool operator==(const Found&) const = default;
};

Found findLast(std::string_view bytes, std::size_t blockSize) {
  Found found;
  kelvanir::TextInput input(std::make_unique<kelvanir::fuzzing::MemoryFile>(bytes), "CALLERS.LOG",
                            kelvanir::Location::readCallerLog, blockSize);
  try {
    if (const auto last = input.findLastLineWith("logged on")) {
      found.number = last->number;
      found.line = last->line;
      found.place = last->at;
    }
    if (!input.atEndOfText()) kelvanir::fuzzing::fail("the search stopped before the end");
  } catch (const RunError& error) {
    found = Found{};
    found.failure = error.kind();
  }
  return found;
}

Found searchLines(const Reading& reading) {
  Found found;
  if (reading.failure != ErrorKind::none) {
    found.failure = reading.failure;
    return found;
  }
  for (std::size_t i = 0; i < reading.lines.size(); ++i) {
    const std::size_t at = reading.lines[i].find("logged on");
    if (at == std::string::npos) continue;
    found.number = static_cast<std::int64_t>(i) + 1;
    found.line = reading.lines[i];
    found.place = at;
  }
  return found;
}

// The text-line rule byte by byte, as plainly as it can be written. Data without a CR has LF
// line ends.
Reading referenceReading(std::string_view bytes) {
  Reading reading;
  const std::size_t end = std::min(bytes.find('\x1a'), bytes.size());
  const bool lfEnds = bytes.substr(0, end).find('\r') == std::string_view::npos;
  reading.lineEnds = lfEnds ? kelvanir::LineEnds::lf : kelvanir::LineEnds::crLf;
  std::size_t i = 0;
  while (i < end) {
    std::string line;
    bool afterLineLf = false;
    bool ended = false;
    while (i < end && !ended) {
      const char byte = bytes[i++];
      if (byte == '\0') {
        afterLineLf = false;
      } else if (byte == '\n' && lfEnds) {
        ended = true;
      } else if (byte == '\n') {
        line += byte;
        afterLineLf = true;
      } else if (byte == '\r' && afterLineLf) {
        line += byte;
        afterLineLf = false;
      } else if (byte == '\r') {
        if (i < end && bytes[i] == '\n') ++i;
        ended = true;
      } else {
        line += byte;
        afterLineLf = false;
      }
      if (line.size() > 32767) {
        reading.failure = ErrorKind::outOfStringSpace;
        return reading;
      }
    }
    reading.lines.push_back(line);
  }
  return reading;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t blockSize = data[0] == 0 ? 1 : data[0];
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const Reading chosen = readAll(bytes, blockSize, true);

  const Reading whole = readAll(bytes, bytes.size() + 1, false);
  if (chosen.lines != whole.lines || chosen.failure != whole.failure ||
      chosen.lineEnds != whole.lineEnds) {
    kelvanir::fuzzing::fail("the lines depend on the block size");
  }
  const Reading reference = referenceReading(bytes);
  if (chosen.lines != reference.lines || chosen.failure != reference.failure ||
      chosen.lineEnds != reference.lineEnds) {
    kelvanir::fuzzing::fail("the lines differ from the text-line rule");
  }
  if (findLast(bytes, blockSize) != searchLines(reference)) {
    kelvanir::fuzzing::fail("the line found differs from the lines read and searched");
  }
  return 0;
}
