#include "io/protected_files.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace kelvanir {
namespace {

// Paths and the files they name now; every lookup is counted.
struct Names {
  std::map<std::string, FileIdentity, std::less<>> files;
  std::vector<std::string> looked;
  Identify identify() {
    return [this](std::string_view path) -> std::optional<FileIdentity> {
      looked.emplace_back(path);
      const auto found = files.find(path);
      if (found == files.end()) return std::nullopt;
      return found->second;
    };
  }
};

constexpr FileIdentity kUsers{1, 10};
constexpr FileIdentity kFirstList{1, 20};
constexpr FileIdentity kSecondList{1, 30};
constexpr FileIdentity kNewFile{1, 40};

// Three files on the disk, USERS.DAT an input and CALLERS.LOG an input not there now.
class ProtectedFilesTest : public ::testing::Test {
 protected:
  ProtectedFilesTest() {
    names.files = {{"USERS.DAT", kUsers}, {"1.DAT", kFirstList}, {"2.DAT", kSecondList}};
    protectedFiles.addInput("USERS.DAT");
    protectedFiles.addInput("CALLERS.LOG");
  }

  Names names;
  ProtectedFiles protectedFiles;
};

TEST_F(ProtectedFilesTest, InputsAndEarlierOutputsAreRefused) {
  EXPECT_FALSE(protectedFiles.refuses("1.DAT", kFirstList, names.identify(), false, false));
  EXPECT_FALSE(protectedFiles.refuses("2.DAT", kSecondList, names.identify(), false, false));
  EXPECT_TRUE(protectedFiles.refuses("3.DAT", kUsers, names.identify(), false, false));
  EXPECT_TRUE(protectedFiles.refuses("3.DAT", kFirstList, names.identify(), false, false));
  // The same path written again, as SORT writes a list.
  EXPECT_FALSE(protectedFiles.refuses("1.DAT", kFirstList, names.identify(), false, false));
  EXPECT_EQ(names.looked,
            (std::vector<std::string>{"USERS.DAT", "CALLERS.LOG",              // 1.DAT
                                      "USERS.DAT", "CALLERS.LOG", "1.DAT",     // 2.DAT
                                      "USERS.DAT",                             // 3.DAT
                                      "USERS.DAT", "CALLERS.LOG", "1.DAT",     // 3.DAT
                                      "USERS.DAT", "CALLERS.LOG", "2.DAT"}));  // 1.DAT
}

// A file the open made is compared with the inputs only; an input that names it now (a link
// to its name, not opened by the run) still refuses it.
TEST_F(ProtectedFilesTest, AFileJustCreatedIsComparedWithTheInputs) {
  EXPECT_FALSE(protectedFiles.refuses("1.DAT", kFirstList, names.identify(), true, false));
  EXPECT_FALSE(protectedFiles.refuses("2.DAT", kSecondList, names.identify(), false, false));
  names.looked.clear();
  EXPECT_FALSE(protectedFiles.refuses("1.DAT", kNewFile, names.identify(), true, false));
  EXPECT_EQ(names.looked, (std::vector<std::string>{"USERS.DAT", "CALLERS.LOG"}));
  names.files["CALLERS.LOG"] = kNewFile;
  EXPECT_TRUE(protectedFiles.refuses("3.DAT", kNewFile, names.identify(), true, false));
}

// Where nothing but opening outputs happened since the last check, what each path named then
// is taken again; the output just opened is what its own path names. After anything else,
// every path is looked up again.
TEST_F(ProtectedFilesTest, PathsAreLookedUpAgainOnlyWhereNamesMayHaveChanged) {
  EXPECT_FALSE(protectedFiles.refuses("1.DAT", kFirstList, names.identify(), false, false));
  EXPECT_FALSE(protectedFiles.refuses("2.DAT", kSecondList, names.identify(), false, true));
  EXPECT_TRUE(protectedFiles.refuses("3.DAT", kSecondList, names.identify(), false, true));
  EXPECT_EQ(names.looked, (std::vector<std::string>{"USERS.DAT", "CALLERS.LOG"}));
  // Kept names are what the last check found: a file that another program put under an input's
  // name meanwhile is found at the next check after anything but an output's open.
  names.files["CALLERS.LOG"] = kNewFile;
  EXPECT_FALSE(protectedFiles.refuses("3.DAT", kNewFile, names.identify(), false, true));
  names.looked.clear();
  EXPECT_TRUE(protectedFiles.refuses("4.DAT", kNewFile, names.identify(), false, false));
  EXPECT_EQ(names.looked, (std::vector<std::string>{"USERS.DAT", "CALLERS.LOG"}));
}

}  // namespace
}  // namespace kelvanir
