// The host BBS files the program reads, their record lengths and where each is looked up.
// Every integer field is 16 bits, signed, least significant byte first; records count from 1.
#pragma once

#include <cstddef>

#include "config/configuration.h"
#include "io/file_system.h"

namespace kelvanir {

constexpr const char* kUsersName = "USERS.DAT";        // in UserDir
constexpr const char* kCallerLogName = "CALLERS.LOG";  // in LogDir
constexpr const char* kConferencesName = "MCONF.DAT";  // in DataDir
constexpr const char* kFileAreasName = "FAREA.DAT";    // in DataDir
constexpr const char* kSupplementName = "USERS.SUP";   // in DataDir

constexpr std::size_t kUserRecordLength = 256;
constexpr std::size_t kConferenceRecordLength = 256;
constexpr std::size_t kFileAreaRecordLength = 1280;

// Marks KELVAN.CFG and the host files, where the settings place them, as inputs that no list
// file or display screen may ever be.
void protectHostFiles(FileSystem& fs, const Settings& settings);

}  // namespace kelvanir
