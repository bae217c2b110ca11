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
  // Mode "r+" neither creates nor empties the file, so the probe leaves it as it was. A missing
  // file also gives null and would count as refused, so the file has to exist before the call.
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
  // With the write bit gone for owner, group and others, a user bound by the permission bits
  // cannot write the file, whichever class they fall in.
  fsys::permissions("LOCKED.DAT",
                    fsys::perms::owner_write | fsys::perms::group_write | fsys::perms::others_write,
                    fsys::perm_options::remove);
  fsys::create_directory("LIST.DAT");
  auto fs = makeSystemFileSystem();
  // A missing last part of a path gives fileNotFound, a missing directory before it pathNotFound.
  // "plain.txtUSERS.DAT" has no separator, so it is one missing name in a directory that exists,
  // while "plain.txt\\USERS.DAT" goes through a file and gives pathNotFound.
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
    // The view compares characters, where two bare pointers would compare addresses. If the probe
    // could write the file, the refusal this row expects does not hold, so the row is skipped and
    // the rest still run.
    if (std::string_view(row.path) == "LOCKED.DAT" && !readOnlyHolds) continue;
    EXPECT_EQ(fs->open(row.path, row.way).failure, row.expected);
  }
  // The write bit comes back before dir is destroyed, because Windows does not delete a read-only
  // file. A failed EXPECT does not leave the test, so a mismatch above still gets here.
  fsys::permissions("LOCKED.DAT", fsys::perms::owner_write, fsys::perm_options::add);
}

// Both platforms report an error that has no kind of its own by the step it happened at.
TEST(FileSystemTest, UnknownFailureAtEachStep) {
  // The kinds are computed while the table is built, and the loop below just compares them. The
  // same unprintable error becomes deviceFault at a write and deviceIoError at a read, while
  // rename and remove hand it back unchanged.
  const struct {
    const char* name;
    ErrorKind kind;
    ErrorKind expected;
  } rows[] = {
      {"open a text input", openFailureKind(ErrorKind::unprintable, OpenWay::textInput),
       ErrorKind::fileNotFound},
      {"open a text output", openFailureKind(ErrorKind::unprintable, OpenWay::textOutput),
       ErrorKind::pathFileAccessError},
      {"open a record file", openFailureKind(ErrorKind::unprintable, OpenWay::recordFile),
       ErrorKind::pathFileAccessError},
      {"read", stepFailureKind(ErrorKind::unprintable, FileStep::read), ErrorKind::deviceIoError},
      {"find the length", stepFailureKind(ErrorKind::unprintable, FileStep::length),
       ErrorKind::deviceIoError},
      {"write", stepFailureKind(ErrorKind::unprintable, FileStep::write), ErrorKind::deviceFault},
      {"close", stepFailureKind(ErrorKind::unprintable, FileStep::close), ErrorKind::deviceIoError},
      {"rename", stepFailureKind(ErrorKind::unprintable, FileStep::rename), ErrorKind::unprintable},
      {"remove", stepFailureKind(ErrorKind::unprintable, FileStep::remove), ErrorKind::unprintable},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.kind, row.expected);
  }
  // An error with a kind of its own keeps it at every way of opening and every step.
  for (const OpenWay way :
       {OpenWay::textInput, OpenWay::textOutput, OpenWay::recordFile, OpenWay::inspect}) {
    EXPECT_EQ(openFailureKind(ErrorKind::diskFull, way), ErrorKind::diskFull);
  }
  for (const FileStep step : {FileStep::read, FileStep::length, FileStep::write, FileStep::close,
                              FileStep::rename, FileStep::remove}) {
    // At the write step unprintable became deviceFault in the table above, but diskFull has to
    // come back as diskFull.
    EXPECT_EQ(stepFailureKind(ErrorKind::diskFull, step), ErrorKind::diskFull);
  }
}

}  // namespace
}  // namespace kelvanir
