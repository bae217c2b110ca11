// Deciding an open from its facts.
#include "io/open_rules.h"

#include <optional>

namespace kelvanir {
namespace {

Failure failureOf(const SystemAnswer& answer, OpenWay way, const OpenFacts& facts) {
  switch (answer.says) {
    case SystemAnswer::Says::allowed:
      break;
    case SystemAnswer::Says::missing:
      return {facts.directoryExists ? openFailureKind(OpenFailure::missingFile, way)
                                    : ErrorKind::pathNotFound,
              answer.words};
    case SystemAnswer::Says::tooManyFiles:
      return {openFailureKind(OpenFailure::tooManyOpenFiles, way), answer.words};
    case SystemAnswer::Says::failed:
      return {openFailureKind(answer.kind, way), answer.words};
  }
  return ErrorKind::none;
}

OpenDecision failing(Failure failure) {
  OpenDecision decision;
  decision.failure = failure;
  return decision;
}

// An output or a record file whose first call did not open it: refused when the name is a link
// to nothing; else created in its directory when it is missing.
std::optional<OpenDecision> notOpened(const SystemAnswer& first, OpenWay way,
                                      const OpenFacts& facts) {
  if (first.ok()) return std::nullopt;
  if (facts.linkToNothing) return failing({ErrorKind::pathFileAccessError, kLinkToNothing});
  if (first.says != SystemAnswer::Says::missing) return std::nullopt;
  if (!facts.create.ok()) return failing(failureOf(facts.create, way, facts));
  OpenDecision decision;
  decision.granted = Access::readWrite;
  decision.creates = true;
  return decision;
}

// An input or a record file that opened: anything but a regular file is refused.
OpenDecision opened(const OpenFacts& facts, Access granted) {
  if (facts.type == EntryType::directory) {
    return failing({ErrorKind::pathFileAccessError, facts.words.directory});
  }
  if (facts.type != EntryType::regularFile) {
    return failing({ErrorKind::pathFileAccessError, facts.words.notRegular});
  }
  OpenDecision decision;
  decision.granted = granted;
  return decision;
}

}  // namespace

OpenDecision decideOpen(OpenWay way, const OpenFacts& facts) {
  switch (way) {
    case OpenWay::textInput:
    case OpenWay::inspect:
      if (!facts.read.ok()) return failing(failureOf(facts.read, way, facts));
      return opened(facts, Access::readOnly);
    case OpenWay::textOutput:
      if (const auto decided = notOpened(facts.write, way, facts)) return *decided;
      if (!facts.write.ok()) return failing(failureOf(facts.write, way, facts));
      if (facts.type == EntryType::directory) {
        return failing({ErrorKind::pathFileAccessError, facts.words.directory});
      }
      return {};
    case OpenWay::recordFile:
      if (const auto decided = notOpened(facts.readWrite, way, facts)) return *decided;
      if (facts.readWrite.ok()) return opened(facts, Access::readWrite);
      if (facts.write.ok()) return opened(facts, Access::writeOnly);
      if (facts.read.ok()) return opened(facts, Access::readOnly);
      return failing(failureOf(facts.readWrite, way, facts));
  }
  return {};
}

}  // namespace kelvanir
