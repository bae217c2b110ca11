// Reading through to the real file system, and keeping in memory what a run would write.
#include "check/dry_run_file_system.h"

#include "check/memory_files.h"
#include "io/files.h"
#include "io/name_rules.h"
#include "io/open_rules.h"
#include "io/system_answer.h"

namespace kelvanir {
namespace {

// A record file that a run can open for writing only: its length is known, every read fails
// as the system would fail it, and the failure is noted.
class WriteOnlyFile final : public File {
 public:
  WriteOnlyFile(DryRunFileSystem& files, FailureSeen failure, std::uint64_t size)
      : files_(files), failure_(std::move(failure)), size_(size) {}

  IoResult<std::size_t> readAt(std::uint64_t, std::span<std::uint8_t>) override {
    files_.noteFailure(failure_);
    return {0, failure_.failure};
  }
  Failure write(std::span<const std::uint8_t>) override { return ErrorKind::none; }
  IoResult<std::uint64_t> length() override { return {size_, ErrorKind::none}; }
  Failure close() override { return ErrorKind::none; }

 private:
  DryRunFileSystem& files_;
  FailureSeen failure_;
  std::uint64_t size_;
};

// A file that a run holds open until it closes it or lets it go.
class HeldFile final : public File {
 public:
  HeldFile(DryRunFileSystem& files, std::unique_ptr<File> file)
      : files_(files), file_(std::move(file)) {
    files_.holdOthers(1);
  }
  ~HeldFile() override { letGo(); }
  HeldFile(const HeldFile&) = delete;
  HeldFile& operator=(const HeldFile&) = delete;

  IoResult<std::size_t> readAt(std::uint64_t offset, std::span<std::uint8_t> out) override {
    return file_->readAt(offset, out);
  }
  Failure write(std::span<const std::uint8_t> bytes) override { return file_->write(bytes); }
  IoResult<std::uint64_t> length() override { return file_->length(); }
  Failure close() override {
    const Failure failure = file_->close();
    letGo();
    return failure;
  }

 private:
  void letGo() {
    if (held_) files_.heldFileClosed();
    held_ = false;
  }

  DryRunFileSystem& files_;
  std::unique_ptr<File> file_;
  bool held_ = true;
};

std::string doingFor(OpenWay way) { return "open" + std::string(openModeWords(way)); }

// An open of an existing file that goes as the open before it went, which tells nothing more:
// the scan opens USERS.SUP once for every supplement check.
bool repeats(const DryRunFileSystem::Opening& earlier, const DryRunFileSystem::Opening& opening) {
  return opening.outcome == DryRunFileSystem::Outcome::found && opening.failure.ok() &&
         earlier.outcome == opening.outcome && earlier.failure.ok() && earlier.way == opening.way &&
         earlier.path == opening.path && earlier.detail == opening.detail &&
         earlier.unknowable == opening.unknowable;
}

}  // namespace

IoResult<std::unique_ptr<File>> DryRunFileSystem::record(Opening opening,
                                                         std::unique_ptr<File> file) {
  const Failure failure = opening.failure;
  if (!failure.ok()) {
    opening.outcome = Outcome::failed;
    noteFailure({doingFor(opening.way), opening.path, opening.facts, failure, opening.detail});
  }
  if (openings_.empty() || !repeats(openings_.back(), opening)) {
    openings_.push_back(std::move(opening));
  }
  if (!failure.ok()) return {nullptr, failure};
  return {std::make_unique<HeldFile>(*this, std::move(file)), ErrorKind::none};
}

Failure DryRunFileSystem::refusedForOpenFiles(std::string_view path, OpenWay way) {
  if (!openLimit_ || heldFiles_ < 0 || static_cast<std::uint64_t>(heldFiles_) < openLimit_->files) {
    return ErrorKind::none;
  }
  // The system finds no descriptor for the open before it looks at the path.
  OpenFacts facts;
  facts.type = factsOf(path).type;
  facts.readWrite = facts.write = facts.read = facts.create = openLimit_->answer;
  return decideOpen(way, facts).failure;
}

IoResult<std::unique_ptr<File>> DryRunFileSystem::holdInMemory(Opening opening, Outcome outcome,
                                                               bool keep) {
  if (!opening.failure.ok()) return record(std::move(opening), nullptr);
  auto bytes = std::make_shared<std::string>();
  if (keep) written_.insert_or_assign(opening.path, bytes);
  opening.outcome = outcome;
  // A file that a run writes on the disk meets the limit on file size there; a device does
  // not.
  const bool onDisk = outcome == Outcome::wouldWrite && keep;
  return record(std::move(opening),
                std::make_unique<MemoryFile>(bytes, onDisk ? sizeLimit_ : std::nullopt));
}

IoResult<std::unique_ptr<File>> DryRunFileSystem::open(std::string_view path, OpenWay way) {
  dropHeldRead();
  Opening opening{std::string(path), way, Outcome::found, {}, {}, factsOf(path), {}};
  opening.failure = refusedForOpenFiles(path, way);
  if (!opening.failure.ok()) return record(std::move(opening), nullptr);
  if (way == OpenWay::textOutput) {
    const OpenOutlook& outlook = outlookOf(path, way);
    opening.failure = outlook.failure;
    opening.detail = outlook.detail;
    opening.unknowable = outlook.unknowable;
    // An existing output that is one of the inputs, or an output written before, is refused
    // as a run refuses it.
    const Identify identify = [this](std::string_view input) { return factsOf(input).identity; };
    if (opening.failure.ok() && opening.facts.identity &&
        protected_.refuses(path, *opening.facts.identity, identify, /*created=*/false,
                           /*namesKept=*/false)) {
      opening.failure = Failure(ErrorKind::pathFileAccessError, kSameAsInput);
    }
    // A link to an output that this run has written, which so far exists only here.
    if (heldThroughLink(opening.facts, path) != nullptr) {
      opening.failure = Failure(ErrorKind::pathFileAccessError, kSameAsInput);
      opening.detail.clear();
    }
    // What a device makes of the bytes is its own; a later open reads the device again.
    const bool file =
        opening.facts.type == EntryType::regularFile || opening.facts.type == EntryType::missing;
    return holdInMemory(std::move(opening), Outcome::wouldWrite, file);
  }
  if (const auto held = written_.find(path); held != written_.end()) {
    return record(std::move(opening), std::make_unique<MemoryFile>(held->second, std::nullopt));
  }
  // A link to a file that this run has created or written by then, which exists only here.
  if (const std::shared_ptr<std::string>* held = heldThroughLink(opening.facts, path)) {
    return record(std::move(opening), std::make_unique<MemoryFile>(*held, std::nullopt));
  }
  if (way == OpenWay::recordFile) {
    const OpenOutlook& outlook = outlookOf(path, way);
    opening.failure = outlook.failure;
    opening.detail = outlook.detail;
    if (!opening.failure.ok() || opening.facts.type == EntryType::missing) {
      return holdInMemory(std::move(opening), Outcome::wouldCreate, true);
    }
    if (outlook.granted == Access::writeOnly) {
      FailureSeen reading{"read", opening.path, opening.facts, outlook.readFailure, {}};
      const std::uint64_t size = opening.facts.size;
      return record(std::move(opening),
                    std::make_unique<WriteOnlyFile>(*this, std::move(reading), size));
    }
  }
  // An existing record file is read only; a text input is opened as a run opens it.
  auto opened = real_.open(path, way == OpenWay::recordFile ? OpenWay::inspect : way);
  if (!opened.ok()) {
    opening.failure = opened.failure;
    opening.detail = outlookOf(path, way).detail;
  }
  return record(std::move(opening), std::move(opened.value));
}

const std::shared_ptr<std::string>* DryRunFileSystem::heldThroughLink(const EntryFacts& facts,
                                                                      std::string_view self) {
  if (!facts.link) return nullptr;
  for (const auto& [written, bytes] : written_) {
    if (written == self) continue;
    const EntryFacts& held = factsOf(written);
    // A file on the disk that the run writes through its own name is still the link's; one
    // that the run made anew (or moved there) is only here.
    const bool madeHere = held.type == EntryType::missing || overlay_.contains(written);
    if (madeHere && held.destinationName == facts.destinationName) return &bytes;
  }
  return nullptr;
}

OneRead DryRunFileSystem::readOnce(std::string_view path, std::uint64_t offset,
                                   std::span<std::uint8_t> out) {
  if (heldRead_ == nullptr || heldReadPath_ != path) {
    auto opened = open(path, OpenWay::recordFile);
    if (!opened.ok()) return {opened.failure, ErrorKind::none, 0};
    const Opening& opening = openings_.back();
    if (opening.path != path || opening.outcome != Outcome::found) {
      const OneRead done = readOpened(*opened.value, offset, out);
      (void)opened.value->close();
      return done;
    }
    heldReadPath_.assign(path);
    heldRead_ = std::move(opened.value);
  }
  return readOpened(*heldRead_, offset, out);
}

const EntryFacts& DryRunFileSystem::factsOf(std::string_view path) {
  if (const auto moved = overlay_.find(path); moved != overlay_.end()) return moved->second;
  auto found = facts_.find(path);
  if (found == facts_.end()) found = facts_.emplace(std::string(path), real_.describe(path)).first;
  return found->second;
}

const OpenOutlook& DryRunFileSystem::outlookOf(std::string_view path, OpenWay way) {
  const std::pair<std::string, OpenWay> key(path, way);
  auto found = outlooks_.find(key);
  if (found == outlooks_.end()) found = outlooks_.emplace(key, real_.predictOpen(path, way)).first;
  return found->second;
}

std::optional<std::uint64_t> DryRunFileSystem::fileSize(std::string_view path) {
  if (const auto held = written_.find(path); held != written_.end()) return held->second->size();
  if (const auto moved = overlay_.find(path); moved != overlay_.end()) {
    if (moved->second.type != EntryType::regularFile) return std::nullopt;
    return moved->second.size;
  }
  return real_.fileSize(path);
}

EntryFacts DryRunFileSystem::describe(std::string_view path) {
  if (const auto moved = overlay_.find(path); moved != overlay_.end()) return moved->second;
  return real_.describe(path);
}

bool DryRunFileSystem::names(std::string_view path) {
  if (written_.contains(path)) return true;
  const EntryFacts& facts = factsOf(path);
  return facts.link || facts.type != EntryType::missing;
}

void DryRunFileSystem::takeAway(std::string_view path) {
  EntryFacts gone = factsOf(path);
  gone.type = EntryType::missing;
  gone.link = false;
  gone.linkTarget.clear();
  gone.linkDestination.clear();
  gone.identity.reset();
  gone.size = 0;
  gone.readable = gone.writable = gone.executable = false;
  gone.removal = Failure(ErrorKind::fileNotFound);
  // A file made under the name later is a file of its own there, never a link's target.
  gone.destinationName = gone.resolvedName;
  written_.erase(std::string(path));
  overlay_.insert_or_assign(std::string(path), std::move(gone));
  forgetOutlooks(path);
}

void DryRunFileSystem::forgetOutlooks(std::string_view path) {
  for (auto at = outlooks_.begin(); at != outlooks_.end();) {
    at = at->first.first == path ? outlooks_.erase(at) : std::next(at);
  }
}

// Nothing on the disk is renamed: the file moves to its new name here. The rules are the
// run's; what the system would answer is what it answers for removing the name, since
// renaming it away asks the same of its directory.
Failure DryRunFileSystem::rename(std::string_view from, std::string_view to) {
  dropHeldRead();
  const Failure failure = renameHere(from, to);
  if (!failure.ok()) failedRenames_.push_back({std::string(from), std::string(to), failure});
  return failure;
}

Failure DryRunFileSystem::renameHere(std::string_view from, std::string_view to) {
  RenameFacts facts;
  facts.source = names(from) ? SystemAnswer::allowed()
                             : SystemAnswer::missing(errorMessage(ErrorKind::fileNotFound));
  facts.targetTaken = names(from) && names(to);
  facts.takenWords = errorMessage(ErrorKind::pathFileAccessError);
  if (const Failure refused = decideRename(facts); !refused.ok()) return refused;
  const EntryFacts& source = factsOf(from);
  if (source.type != EntryType::missing || source.link) {
    // A file on the disk: its directory and owner decide, as for its removal.
    if (!source.removal.ok() && source.removal.kind != ErrorKind::fileNotFound) {
      return source.removal;
    }
  } else if (!source.directoryWritable) {
    return Failure(ErrorKind::pathFileAccessError);
  }
  EntryFacts moved = source;
  const EntryFacts& target = factsOf(to);
  moved.systemName = target.systemName;
  moved.absoluteName = target.absoluteName;
  moved.resolvedName = target.resolvedName;
  const auto held = written_.find(from);
  std::shared_ptr<std::string> bytes = held != written_.end() ? held->second : nullptr;
  takeAway(from);
  overlay_.insert_or_assign(std::string(to), std::move(moved));
  forgetOutlooks(to);
  if (bytes) written_.insert_or_assign(std::string(to), std::move(bytes));
  return ErrorKind::none;
}

// Nothing on the disk is removed; what the removal would give is told, as the real file system
// finds it, and the name is gone here when it would be.
Failure DryRunFileSystem::remove(std::string_view path) {
  dropHeldRead();
  const EntryFacts& facts = factsOf(path);
  const bool onDisk = facts.link || facts.type != EntryType::missing;
  if (!written_.contains(path) && !onDisk) return Failure(ErrorKind::fileNotFound);
  if (onDisk && !facts.removal.ok()) return facts.removal;
  takeAway(path);
  return ErrorKind::none;
}

const std::string* DryRunFileSystem::heldFile(std::string_view path) const {
  const auto held = written_.find(path);
  return held == written_.end() ? nullptr : held->second.get();
}

const DryRunFileSystem::Opening* DryRunFileSystem::firstOpening(std::string_view path) const {
  for (const Opening& opening : openings_) {
    if (opening.path == path) return &opening;
  }
  return nullptr;
}

}  // namespace kelvanir
