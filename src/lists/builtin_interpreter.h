// The program's own command interpreter, used when the system has none: it understands
// exactly the commands of the sort phase, "RENAME a b", "SORT <in >out" and "DEL f", with the
// effect of the DOS commands. A failing command prints a one-line message and the run goes
// on; anything else is "Bad command or file name".
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "io/command_runner.h"
#include "io/file_system.h"

namespace kelvanir {

// Receives each message line, without line end.
using MessageSink = std::function<void(std::string_view message)>;

class BuiltinInterpreter final : public CommandRunner {
 public:
  BuiltinInterpreter(FileSystem& fs, MessageSink messages)
      : fs_(fs), messages_(std::move(messages)) {}
  void run(std::string_view command) override;
  // Runs in the program itself: there is nothing to start.
  StartOutlook predictStart(FileSystem&) override { return {}; }
  bool runsOwnCommands() const override { return true; }

 private:
  void renameFile(std::string_view from, std::string_view to);
  void sortFile(std::string_view input, std::string_view output);
  void deleteFile(std::string_view path);
  // The message "SORT: " and the failure's message.
  void sortFailed(ErrorKind kind);

  FileSystem& fs_;
  MessageSink messages_;
};

// SORT's order: byte by byte with a to z taken as A to Z, every other byte by its value; a
// prefix comes first. Equal lines keep their order.
bool sortsBefore(std::string_view a, std::string_view b);
void sortLines(std::vector<std::string_view>& lines);

}  // namespace kelvanir
