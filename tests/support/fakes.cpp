// The failing file system.
#include "support/fakes.h"

namespace kelvanir::testing {
namespace {

class FailingFile final : public File {
 public:
  FailingFile(std::unique_ptr<File> file, ErrorKind writeFailure,
              std::optional<std::uint64_t> badOffset)
      : file_(std::move(file)), writeFailure_(writeFailure), badOffset_(badOffset) {}
  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    if (badOffset_ && offset <= *badOffset_ && *badOffset_ < offset + out.size()) {
      return {0, ErrorKind::deviceIoError};
    }
    return file_->readAt(offset, out);
  }
  ErrorKind write(std::span<const std::uint8_t> bytes) override {
    return writeFailure_ != ErrorKind::none ? writeFailure_ : file_->write(bytes);
  }
  IoResult<std::uint64_t> length() override { return file_->length(); }
  ErrorKind close() override { return file_->close(); }

 private:
  std::unique_ptr<File> file_;
  ErrorKind writeFailure_;
  std::optional<std::uint64_t> badOffset_;
};

}  // namespace

IoResult<std::unique_ptr<File>> FailingFileSystem::open(std::string_view path, OpenWay way) {
  opened.emplace_back(path);
  if (const auto failure = failOpen.find(path); failure != failOpen.end()) {
    return {nullptr, failure->second};
  }
  auto result = real_.open(path, way);
  if (!result.ok()) return result;
  const auto writeFailure = failWrite.find(path);
  const auto badRead = failReadFrom.find(path);
  if (writeFailure != failWrite.end() || badRead != failReadFrom.end()) {
    result.value = std::make_unique<FailingFile>(
        std::move(result.value),
        writeFailure != failWrite.end() ? writeFailure->second : ErrorKind::none,
        badRead != failReadFrom.end() ? std::optional(badRead->second) : std::nullopt);
  }
  return result;
}

}  // namespace kelvanir::testing
