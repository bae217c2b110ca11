// The files that the run reads and never writes.
#include "bbsdata/host_files.h"

namespace kelvanir {

void protectHostFiles(FileSystem& fs, const Settings& settings) {
  fs.protectInput(kConfigurationName);
  fs.protectInput(settings.logDir + kCallerLogName);
  fs.protectInput(settings.userDir + kUsersName);
  fs.protectInput(settings.dataDir + kConferencesName);
  fs.protectInput(settings.dataDir + kFileAreasName);
  fs.protectInput(settings.dataDir + kSupplementName);
}

}  // namespace kelvanir
