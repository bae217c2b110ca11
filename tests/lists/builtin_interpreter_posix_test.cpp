// The program's own SORT against links and devices, which only POSIX tests can set up.
#include <gtest/gtest.h>

#include <filesystem>

#include "io/system_platform.h"
#include "lists/builtin_interpreter.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::crlfLines;
using testing::fileExists;
using testing::readFile;
using testing::writeFile;

struct InterpreterFixture {
  testing::TempDir dir;
  std::unique_ptr<FileSystem> fs = makeSystemFileSystem();
  std::vector<std::string> messages;
  BuiltinInterpreter interpreter{*fs, [this](std::string_view m) { messages.emplace_back(m); }};
};

// SORT writes its output only once it knows that the file is none of the run's inputs.
TEST(BuiltinInterpreterTest, SortRefusesAnOutputThatIsAnInput) {
  InterpreterFixture f;
  writeFile("USERS.DAT", "host records");
  writeFile("1.BAK", crlfLines({"b", "a"}));
  std::filesystem::create_symlink("USERS.DAT", "1.DAT");
  f.fs->protectInput("USERS.DAT");
  f.interpreter.run("SORT <1.BAK >1.DAT");
  EXPECT_EQ(f.messages, (std::vector<std::string>{"SORT: Path/File access error"}));
  EXPECT_EQ(readFile("USERS.DAT"), "host records");
  EXPECT_EQ(readFile("1.BAK"), crlfLines({"b", "a"}));
}

// SORT reads back only a regular file: a device could never end.
TEST(BuiltinInterpreterTest, SortRefusesAnInputThatIsADevice) {
  InterpreterFixture f;
  std::filesystem::create_symlink("/dev/zero", "1.BAK");
  f.interpreter.run("SORT <1.BAK >1.DAT");
  EXPECT_EQ(f.messages, (std::vector<std::string>{"SORT: Path/File access error"}));
  EXPECT_FALSE(fileExists("1.DAT"));
}

}  // namespace
}  // namespace kelvanir
