// The failing file system.
#include "support/fakes.h"

#include <optional>

namespace kelvanir::testing {
namespace {

// What a file opened from a path named in the fake's tables fails at.
struct FileFailures {
  // ErrorKind::none means the operation is not told to fail. The two offsets use an empty optional
  // for that instead, since 0 is a usable value there: a room of 0 refuses every write that has
  // bytes.
  ErrorKind write = ErrorKind::none;
  std::optional<std::uint64_t> room;
  std::optional<std::uint64_t> badOffset;
  ErrorKind length = ErrorKind::none;
  ErrorKind close = ErrorKind::none;
};

// Owns the real file and passes each call on to it unless the matching entry in `failures_`
// answers first.
class FailingFile final : public File {
 public:
  FailingFile(std::unique_ptr<File> file, FileFailures failures)
      : file_(std::move(file)), failures_(failures) {}
  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    // The requested range decides, not the bytes actually there. With a bad offset of 100, 10
    // bytes from 91 fail because they cover 91 to 100, while 10 bytes from 90 end at 99 and pass.
    // A read that starts beyond 100 passes too.
    if (failures_.badOffset && offset <= *failures_.badOffset &&
        *failures_.badOffset < offset + out.size()) {
      return {0, ErrorKind::deviceIoError};
    }
    return file_->readAt(offset, out);
  }
  Failure write(std::span<const std::uint8_t> bytes) override {
    if (failures_.write != ErrorKind::none) return failures_.write;
    // With room 10 and 8 bytes written, 2 more bytes fit, but 3 are refused whole and nothing
    // reaches the real file.
    if (failures_.room && written_ + bytes.size() > *failures_.room) return ErrorKind::diskFull;
    const Failure failure = file_->write(bytes);
    // Only successful writes count, so a failed one uses up no room.
    if (failure.ok()) written_ += bytes.size();
    return failure;
  }
  IoResult<std::uint64_t> length() override {
    if (failures_.length != ErrorKind::none) return {0, failures_.length};
    return file_->length();
  }
  Failure close() override {
    // The real close runs first, so the file is closed even when the told failure replaces its
    // result.
    const Failure failure = file_->close();
    return failures_.close != ErrorKind::none ? failures_.close : failure;
  }

 private:
  std::unique_ptr<File> file_;
  FileFailures failures_;
  std::uint64_t written_ = 0;  // by this file's writes: outputs are opened empty
};

// A path not in the table leaves `value` as it was, which is how fields of FileFailures keep their
// "no failure" defaults.
template <class Table, class Value>
bool lookUp(const Table& table, std::string_view path, Value& value) {
  const auto found = table.find(path);
  if (found == table.end()) return false;
  value = found->second;
  return true;
}

}  // namespace

IoResult<std::unique_ptr<File>> FailingFileSystem::open(std::string_view path, OpenWay way) {
  // Recorded before any failure is decided, so refused opens are listed as well.
  opened.emplace_back(path);
  if (const auto failure = failOpen.find(path); failure != failOpen.end()) {
    return {nullptr, failure->second};
  }
  auto result = real_.open(path, way);
  if (!result.ok()) return result;
  FileFailures failures;
  std::uint64_t offset = 0;
  bool fails = lookUp(failWrite, path, failures.write);
  if (lookUp(failWriteBeyond, path, offset)) {
    failures.room = offset;
    fails = true;
  }
  if (lookUp(failReadFrom, path, offset)) {
    failures.badOffset = offset;
    fails = true;
  }
  // The lookup stands to the left of || so that it runs even when `fails` is already true. The
  // other way round it would be skipped and the told failure lost.
  fails = lookUp(failLength, path, failures.length) || fails;
  fails = lookUp(failClose, path, failures.close) || fails;
  // A path in none of these tables gets the real file back unwrapped.
  if (fails) result.value = std::make_unique<FailingFile>(std::move(result.value), failures);
  return result;
}

OpenOutlook FailingFileSystem::predictOpen(std::string_view path, OpenWay way) {
  if (const auto failure = failOpen.find(path); failure != failOpen.end()) {
    OpenOutlook outlook;
    outlook.failure = failure->second;
    return outlook;
  }
  OpenOutlook outlook = real_.predictOpen(path, way);
  // Writes and closes are never made by a check; reads and lengths are, through this file
  // system, of every file but one that a run would create or write.
  const bool writesFail =
      failWrite.count(path) != 0 || failWriteBeyond.count(path) != 0 || failClose.count(path) != 0;
  const bool readsFail = failReadFrom.count(path) != 0 || failLength.count(path) != 0;
  // Read failures matter to the outlook only for such a file. An existing file opened in a way
  // other than textOutput, and named only in failReadFrom or failLength, keeps the real outlook.
  const bool held = way == OpenWay::textOutput || real_.describe(path).type == EntryType::missing;
  // A failure the real file system already predicts is kept as it is, and files opened as
  // textInput are never marked.
  if (outlook.failure.ok() && way != OpenWay::textInput && (writesFail || (readsFail && held))) {
    outlook.unknowable = "told to fail its reads or writes";
  }
  return outlook;
}

}  // namespace kelvanir::testing
