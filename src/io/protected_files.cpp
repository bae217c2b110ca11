// Comparing an output with the run's inputs and earlier outputs.
#include "io/protected_files.h"

#include <algorithm>

namespace kelvanir {

// Compares by identity with the inputs first, then with the remembered outputs; the path is added
// only on acceptance, so a refusal leaves both lists as they were.
bool ProtectedFiles::refuses(std::string_view path, const FileIdentity& output,
                             const Identify& identify, bool created) {
  const auto isOutput = [&](const std::string& other) {
    // A path that names no file gives nothing, which never equals an identity.
    return identify(other) == std::optional<FileIdentity>(output);
  };
  if (std::any_of(inputs_.begin(), inputs_.end(), isOutput)) return true;
  bool seen = false;
  for (const std::string& other : outputs_) {
    if (other == path) {
      seen = true;
    } else if (!created && isOutput(other)) {
      return true;
    }
  }
  if (!seen) outputs_.emplace_back(path);
  return false;
}

}  // namespace kelvanir
