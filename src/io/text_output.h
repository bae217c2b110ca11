// Writes a text file exactly as given: the bytes of each text, CR LF after a line, nothing
// added at the end. Output is buffered; everything written is in the file once it is closed,
// and a file still open when the run ends is closed in the same way.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/location.h"
#include "io/file_system.h"

namespace kelvanir {

class TextOutput {
 public:
  // Write failures are raised at `writeAt`; their causes name `path`.
  TextOutput(std::unique_ptr<File> file, std::string_view path, Location writeAt);
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;
  // Moving hands the file over; assigning over an open output would drop its pending bytes.
  TextOutput(TextOutput&&) = default;
  TextOutput& operator=(TextOutput&&) = delete;
  // Writes what is pending and closes; failures are no longer reported here, since the run is
  // then already ending through another failure.
  ~TextOutput();

  void writeText(std::string_view text);
  void writeTextLine(std::string_view text);
  // Writes what is pending, then closes the file.
  void close();

 private:
  void flush();

  std::unique_ptr<File> file_;
  std::string path_;
  Location writeAt_;
  std::vector<std::uint8_t> pending_;
};

// Creates `path`, or empties it when it exists.
TextOutput createTextOutput(FileSystem& fs, std::string_view path, Location openAt,
                            Location writeAt);

}  // namespace kelvanir
