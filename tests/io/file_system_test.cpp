// The system's file system, alike on every platform: the failure each way of opening reports.
#include "io/file_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string_view>

#include "io/system_platform.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::TempDir;
using testing::writeFile;

// Whether the system refuses writing to a read-only file; one run by root does not.
bool refusesWriting(const char* path) {
  std::FILE* file = std::fopen(path, "r+");
  if (file == nullptr) return true;
  std::fclose(file);
  return false;
}

TEST(FileSystemTest, FailuresByWayOfOpening) {
  TempDir dir;
  writeFile("plain.txt", "x");
  writeFile("LOCKED.DAT", "x");
  namespace fsys = std::filesystem;
  fsys::permissions("LOCKED.DAT",
                    fsys::perms::owner_write | fsys::perms::group_write | fsys::perms::others_write,
                    fsys::perm_options::remove);
  fsys::create_directory("LIST.DAT");
  auto fs = makeSystemFileSystem();
  const struct {
    const char* name;
    const char* path;
    OpenWay way;
    ErrorKind expected;
  } rows[] = {
      {"missing text input", "NONE.TXT", OpenWay::textInput, ErrorKind::fileNotFound},
      {"text input in a missing directory", "NODIR\\A.TXT", OpenWay::textInput,
       ErrorKind::pathNotFound},
      {"text output in a missing directory", "NODIR\\A.TXT", OpenWay::textOutput,
       ErrorKind::pathNotFound},
      {"record file in a missing directory", "NODIR\\A.DAT", OpenWay::recordFile,
       ErrorKind::pathNotFound},
      {"directory setting that names a file", "plain.txtUSERS.DAT", OpenWay::textInput,
       ErrorKind::fileNotFound},
      {"directory as text output", "LIST.DAT", OpenWay::textOutput, ErrorKind::pathFileAccessError},
      {"directory as text input", "LIST.DAT", OpenWay::textInput, ErrorKind::pathFileAccessError},
      {"directory as record file", "LIST.DAT", OpenWay::recordFile, ErrorKind::pathFileAccessError},
      {"read-only file as text output", "LOCKED.DAT", OpenWay::textOutput,
       ErrorKind::pathFileAccessError},
#ifndef _WIN32
      {"a file used as a directory", "plain.txt\\USERS.DAT", OpenWay::recordFile,
       ErrorKind::pathNotFound},
#endif
  };
  const bool readOnlyHolds = refusesWriting("LOCKED.DAT");
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (std::string_view(row.path) == "LOCKED.DAT" && !readOnlyHolds) continue;
    EXPECT_EQ(fs->open(row.path, row.way).failure, row.expected);
  }
  fsys::permissions("LOCKED.DAT", fsys::perms::owner_write, fsys::perm_options::add);
}

// Both platforms report an error that has no kind of its own by the step it happened at.
TEST(FileSystemTest, UnknownFailureAtEachStep) {
  const struct {
    const char* name;
    ErrorKind kind;
  } opens[] = {
      {"open a text input", openFailureKind(OpenFailure::unknown, OpenWay::textInput)},
      {"open a text output", openFailureKind(OpenFailure::unknown, OpenWay::textOutput)},
      {"open a record file", openFailureKind(OpenFailure::unknown, OpenWay::recordFile)},
      {"read", stepFailureKind(ErrorKind::unprintable, FileStep::read)},
      {"find the length", stepFailureKind(ErrorKind::unprintable, FileStep::length)},
      {"write", stepFailureKind(ErrorKind::unprintable, FileStep::write)},
      {"close", stepFailureKind(ErrorKind::unprintable, FileStep::close)},
      {"rename", stepFailureKind(ErrorKind::unprintable, FileStep::rename)},
      {"remove", stepFailureKind(ErrorKind::unprintable, FileStep::remove)},
  };
  const ErrorKind expected[] = {
      ErrorKind::fileNotFound,  ErrorKind::pathFileAccessError, ErrorKind::pathFileAccessError,
      ErrorKind::deviceIoError, ErrorKind::deviceIoError,       ErrorKind::deviceFault,
      ErrorKind::deviceIoError, ErrorKind::unprintable,         ErrorKind::unprintable,
  };
  for (std::size_t i = 0; i < std::size(opens); ++i) {
    SCOPED_TRACE(opens[i].name);
    EXPECT_EQ(opens[i].kind, expected[i]);
  }
  // An error with a kind of its own keeps it at every step.
  for (const FileStep step : {FileStep::read, FileStep::length, FileStep::write, FileStep::close,
                              FileStep::rename, FileStep::remove}) {
    EXPECT_EQ(stepFailureKind(ErrorKind::diskFull, step), ErrorKind::diskFull);
  }
}

}  // namespace
}  // namespace kelvanir
