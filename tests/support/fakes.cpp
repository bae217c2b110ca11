// The failing file system.
#include "support/fakes.h"

namespace kelvanir::testing {
namespace {

class FailingWrites final : public File {
 public:
  FailingWrites(std::unique_ptr<File> file, ErrorKind failure)
      : file_(std::move(file)), failure_(failure) {}
  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return file_->readAt(offset, out);
  }
  ErrorKind write(std::span<const std::uint8_t>) override { return failure_; }
  IoResult<std::uint64_t> length() override { return file_->length(); }
  ErrorKind close() override { return file_->close(); }

 private:
  std::unique_ptr<File> file_;
  ErrorKind failure_;
};

}  // namespace

IoResult<std::unique_ptr<File>> FailingFileSystem::open(std::string_view path, OpenWay way) {
  opened.emplace_back(path);
  if (const auto failure = failOpen.find(path); failure != failOpen.end()) {
    return {nullptr, failure->second};
  }
  auto result = real_.open(path, way);
  if (const auto failure = failWrite.find(path); result.ok() && failure != failWrite.end()) {
    result.value = std::make_unique<FailingWrites>(std::move(result.value), failure->second);
  }
  return result;
}

}  // namespace kelvanir::testing
