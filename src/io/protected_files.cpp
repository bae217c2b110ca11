// Comparing an output with the run's inputs and earlier outputs.
#include "io/protected_files.h"

#include <algorithm>

namespace kelvanir {

bool ProtectedFiles::refuses(std::string_view path, const FileIdentity& output,
                             const Identify& identify, bool created, bool namesKept) {
  if (!namesKept) {
    for (Named& input : inputs_) input.found = false;
    for (Named& earlier : outputs_) earlier.found = false;
  }
  // Looks a path up at most once until its found flag is cleared. A path that names no file holds
  // nullopt, which never equals the output's identity.
  const auto isOutput = [&](Named& other) {
    if (!other.found) {
      other.identity = identify(other.path);
      other.found = true;
    }
    return other.identity == std::optional<FileIdentity>(output);
  };
  if (std::any_of(inputs_.begin(), inputs_.end(), isOutput)) return true;
  Named* self = nullptr;
  for (Named& other : outputs_) {
    if (other.path == path) {
      self = &other;
    } else if (!created && isOutput(other)) {
      return true;
    }
  }
  // Reached only when nothing matched, so a refused output is not added. Appending waits until the
  // loop is over because it may move the elements.
  if (self == nullptr) self = &outputs_.emplace_back(Named{std::string(path), std::nullopt, false});
  // Its path names the output just opened.
  self->identity = output;
  self->found = true;
  return false;
}

}  // namespace kelvanir
