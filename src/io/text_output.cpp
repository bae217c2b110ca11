// Buffered text output.
#include "io/text_output.h"

#include <new>

#include "base/run_error.h"
#include "io/files.h"

namespace kelvanir {
namespace {

// Collects text in memory and hands it to the file in blocks, so a write failure surfaces at a
// later flush or at close, often after the call that supplied the bytes. Text passes through
// writeText, which flushes at this size; close sends the rest, and so does the destructor for an
// object that still owns its file.
constexpr std::size_t kFlushSize = 64 * 1024;

}  // namespace

TextOutput::TextOutput(std::unique_ptr<File> file, std::string_view path, Location writeAt)
    : file_(std::move(file)), path_(path), writeAt_(writeAt) {
  pending_.reserve(kFlushSize);
}

TextOutput::~TextOutput() {
  if (!file_) return;
  // The run is already ending through another failure, which is the one reported; a file held
  // in memory may find none left to grow, which that failure must not be turned into.
  try {
    if (!pending_.empty()) (void)file_->write(pending_);
  } catch (const std::bad_alloc&) {
  }
  (void)file_->close();
}

void TextOutput::writeText(std::string_view text) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  pending_.insert(pending_.end(), bytes, bytes + text.size());
  if (pending_.size() >= kFlushSize) flush();
}

void TextOutput::writeTextLine(std::string_view text) {
  writeText(text);
  writeText("\r\n");
}

void TextOutput::flush() {
  if (pending_.empty()) return;
  const Failure failure = file_->write(pending_);
  // Cleared before the failure is raised, so that the destructor does not write the same bytes
  // again.
  pending_.clear();
  raiseIfFailed(failure, FileStep::write, path_, writeAt_);
}

void TextOutput::close() {
  if (!file_) return;
  // This leaves file_ null even when a raise follows, so a second close does nothing.
  auto file = std::move(file_);
  if (!pending_.empty()) {
    const Failure failure = file->write(pending_);
    pending_.clear();
    if (!failure.ok()) {
      (void)file->close();  // the write's failure is the one reported
      raiseIfFailed(failure, FileStep::write, path_, writeAt_);
    }
  }
  raiseIfFailed(file->close(), FileStep::close, path_, writeAt_);
}

TextOutput createTextOutput(FileSystem& fs, std::string_view path, Location openAt,
                            Location writeAt) {
  return TextOutput(openFile(fs, path, OpenWay::textOutput, openAt), path, writeAt);
}

}  // namespace kelvanir
