// The POSIX file system's prediction of an open against the open itself: for each kind of
// entry and each way of opening, predictOpen gives exactly the failure (its kind and words)
// that open then gives, so that the check can never drift from the run. The prediction comes
// first: the open may create or empty the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "io/system_platform.h"
#include "support/socket_posix.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

struct Entry {
  const char* name;
  std::function<void()> make;  // makes "X" (and what it needs) in the current directory
  const char* path = "X";      // the DOS path opened
};

// A listening socket named "X"; it stays for the rest of the test (its directory goes with it).
void makeSocket() { testing::makeSocket("X"); }

const char* wayName(OpenWay way) {
  switch (way) {
    case OpenWay::textInput:
      return "textInput";
    case OpenWay::textOutput:
      return "textOutput";
    case OpenWay::recordFile:
      return "recordFile";
    case OpenWay::inspect:
      return "inspect";
  }
  return "?";
}

TEST(OpenPredictionTest, EachWayOfEachEntryIsPredictedAsItOpens) {
  const Entry entries[] = {
      {"a file", [] { writeFile("X", "bytes"); }},
      {"a missing file", [] {}},
      {"a file in a missing directory", [] { fs::create_directory("X"); }, "X\\NO\\X"},
      {"a directory", [] { fs::create_directory("X"); }},
      {"a FIFO", [] { ASSERT_EQ(::mkfifo("X", 0644), 0); }},
      {"a socket", makeSocket},
      {"a link to /dev/null", [] { fs::create_symlink("/dev/null", "X"); }},
      {"a link to nothing", [] { fs::create_symlink("nowhere", "X"); }},
      {"a link into a missing directory", [] { fs::create_symlink("no/where", "X"); }},
      {"a link to a file",
       [] {
         writeFile("target", "bytes");
         fs::create_symlink("target", "X");
       }},
      {"a path through a file", [] { writeFile("F", "bytes"); }, "F\\X"},
  };
  for (const Entry& entry : entries) {
    for (const OpenWay way :
         {OpenWay::textInput, OpenWay::textOutput, OpenWay::recordFile, OpenWay::inspect}) {
      SCOPED_TRACE(std::string(entry.name) + ", " + wayName(way));
      TempDir dir;
      entry.make();
      auto files = makeSystemFileSystem();
      const OpenOutlook outlook = files->predictOpen(entry.path, way);
      const auto opened = files->open(entry.path, way);
      EXPECT_EQ(outlook.failure.kind, opened.failure.kind);
      EXPECT_EQ(outlook.failure.words(), opened.failure.words());
    }
  }
}

}  // namespace
}  // namespace kelvanir
