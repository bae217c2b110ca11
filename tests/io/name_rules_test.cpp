// The rules of renaming and removing, fed facts directly.
#include "io/name_rules.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kelvanir {
namespace {

// The three texts differ so that a row shows whose words came through. kMissing and kDenied travel
// inside a SystemAnswer, while kTaken is handed to decideRename beside it.
constexpr std::string_view kMissing = "no such file";
constexpr std::string_view kTaken = "name taken";
constexpr std::string_view kDenied = "denied";

// The source's answer outranks the target: the row that is both missing and taken expects
// fileNotFound with kMissing, so kTaken appears only where the source was allowed.
TEST(NameRulesTest, ARenameNeverReplacesItsTarget) {
  const struct {
    const char* name;
    SystemAnswer source;
    bool targetTaken;
    ErrorKind kind;
    std::string_view words;
  } rows[] = {
      {"a free new name", SystemAnswer::allowed(), false, ErrorKind::none, {}},
      {"a new name that is taken", SystemAnswer::allowed(), true, ErrorKind::pathFileAccessError,
       kTaken},
      {"a missing file", SystemAnswer::missing(kMissing), false, ErrorKind::fileNotFound, kMissing},
      {"a missing file onto a taken name", SystemAnswer::missing(kMissing), true,
       ErrorKind::fileNotFound, kMissing},
      {"a file the system cannot look for", SystemAnswer::failed(ErrorKind::pathNotFound, kDenied),
       false, ErrorKind::pathNotFound, kDenied},
      {"a failure with no kind of its own", SystemAnswer::failed(ErrorKind::unprintable, kDenied),
       false, ErrorKind::unprintable, kDenied},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // kTaken goes in with each row, even where the target is free, so the first row also checks
    // that a successful rename reports no words.
    const Failure failure = decideRename({row.source, row.targetTaken, kTaken});
    EXPECT_EQ(failure.kind, row.kind);
    EXPECT_EQ(failure.reason, row.words);
  }
}

TEST(NameRulesTest, ARemovalOfAMissingFileIsFileNotFound) {
  const struct {
    const char* name;
    SystemAnswer answer;
    ErrorKind kind;
  } rows[] = {
      {"removed", SystemAnswer::allowed(), ErrorKind::none},
      {"missing", SystemAnswer::missing(kMissing), ErrorKind::fileNotFound},
      {"refused", SystemAnswer::failed(ErrorKind::pathFileAccessError, kDenied),
       ErrorKind::pathFileAccessError},
      {"a failure with no kind of its own", SystemAnswer::failed(ErrorKind::unprintable, kDenied),
       ErrorKind::unprintable},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const Failure failure = decideRemove(row.answer);
    EXPECT_EQ(failure.kind, row.kind);
    // The table needs no column for the words: a removal passes on those of the answer it was
    // given, whatever the kind.
    EXPECT_EQ(failure.reason, row.answer.words);
  }
}

}  // namespace
}  // namespace kelvanir
