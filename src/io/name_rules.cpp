// Deciding a rename and a removal from their facts.
#include "io/name_rules.h"

namespace kelvanir {
namespace {

// An allowed answer leaves the switch and comes back as ErrorKind::none, meaning no failure. A
// missing file has the same kind for both steps; the other failures pass through stepFailureKind
// with the step.
Failure stepFailureOf(const SystemAnswer& answer, FileStep step) {
  switch (answer.says) {
    case SystemAnswer::Says::allowed:
      break;
    case SystemAnswer::Says::missing:
      return {ErrorKind::fileNotFound, answer.words};
    case SystemAnswer::Says::tooManyFiles:
      return {stepFailureKind(ErrorKind::unprintable, step), answer.words};
    case SystemAnswer::Says::failed:
      return {stepFailureKind(answer.kind, step), answer.words};
  }
  return ErrorKind::none;
}

}  // namespace

Failure decideRename(const RenameFacts& facts) {
  // Checked before the target, so a missing source gives fileNotFound even when the new name is
  // taken.
  if (!facts.source.ok()) return stepFailureOf(facts.source, FileStep::rename);
  if (facts.targetTaken) return {ErrorKind::pathFileAccessError, facts.takenWords};
  return ErrorKind::none;
}

Failure decideRemove(const SystemAnswer& answer) { return stepFailureOf(answer, FileStep::remove); }

}  // namespace kelvanir
