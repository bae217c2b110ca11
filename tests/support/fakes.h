// Stand-ins for the platform where the real thing cannot be arranged or observed: a command
// runner that records command lines, and a file system that fails the next open of a path.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "io/command_runner.h"
#include "io/file_system.h"

namespace kelvanir::testing {

class RecordingRunner final : public CommandRunner {
 public:
  // `action` runs for every command after it is recorded (it may do the command's work).
  explicit RecordingRunner(std::function<void(std::string_view)> action = nullptr)
      : action_(std::move(action)) {}
  void run(std::string_view command) override {
    commands.emplace_back(command);
    if (!startFailure.failure.ok())
      throw kelvanir::startFailure("interpreter", startFailure.failure);
    if (action_) action_(command);
  }
  StartOutlook predictStart(FileSystem&) override { return startFailure; }
  std::vector<std::string> commands;
  // The start of the interpreter fails so, for every command.
  StartOutlook startFailure;

 private:
  std::function<void(std::string_view)> action_;
};

// The real file system, except that, for the files opened from the paths named:
// - `failOpen`: the open fails with its kind;
// - `failWrite`: every write fails with its kind;
// - `failWriteBeyond`: a write that would make the file longer than the length given fails
//   with "Disk full" and writes nothing, as on a disk with only that much room (writes that
//   fit still succeed);
// - `failReadFrom`: reads fail with "Device I/O error" whenever they reach the byte offset;
// - `failLength`: asking for the length fails with its kind;
// - `failClose`: the close fails with its kind (the file is closed all the same);
// and renaming a path named in `failRename` fails with its kind.
class FailingFileSystem final : public FileSystem {
 public:
  explicit FailingFileSystem(FileSystem& real) : real_(real) {}
  IoResult<std::unique_ptr<File>> open(std::string_view path, OpenWay way) override;
  std::optional<std::uint64_t> fileSize(std::string_view path) override {
    return real_.fileSize(path);
  }
  Failure rename(std::string_view from, std::string_view to) override {
    if (const auto failure = failRename.find(from); failure != failRename.end()) {
      return failure->second;
    }
    return real_.rename(from, to);
  }
  Failure remove(std::string_view path) override { return real_.remove(path); }
  void protectInput(std::string_view path) override { real_.protectInput(path); }
  void claimOwnName(std::string_view path) override { real_.claimOwnName(path); }
  EntryFacts describe(std::string_view path) override { return real_.describe(path); }
  // An open told to fail is predicted to fail so; a file told to fail its writes or its close,
  // or the reads of a file that a check would hold in memory, is named as what cannot be known
  // before a run, as no disk tells before.
  OpenOutlook predictOpen(std::string_view path, OpenWay way) override;
  void armBackupRestore(std::string_view list, std::string_view backup) override {
    real_.armBackupRestore(list, backup);
  }

  std::map<std::string, ErrorKind, std::less<>> failOpen;
  std::map<std::string, ErrorKind, std::less<>> failWrite;
  std::map<std::string, std::uint64_t, std::less<>> failWriteBeyond;
  std::map<std::string, std::uint64_t, std::less<>> failReadFrom;
  std::map<std::string, ErrorKind, std::less<>> failLength;
  std::map<std::string, ErrorKind, std::less<>> failClose;
  std::map<std::string, ErrorKind, std::less<>> failRename;
  std::vector<std::string> opened;  // every path opened, in order

 private:
  FileSystem& real_;
};

}  // namespace kelvanir::testing
