// The rule of opening, fed facts directly: what each way of opening makes of the answers of the
// system's calls and of the entry that opened.
#include "io/open_rules.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kelvanir {
namespace {

// Each text marks one source of failure, so a row can tell which fact the decision took its words
// from. Three answers below share kDeniedWords; only their kinds tell them apart.
constexpr std::string_view kMissingWords = "no such entry";
constexpr std::string_view kDeniedWords = "denied";
constexpr std::string_view kFullWords = "too many";
constexpr std::string_view kDirectoryWords = "a folder";
constexpr std::string_view kNotRegularWords = "not plain";

const SystemAnswer kAllowed = SystemAnswer::allowed();
const SystemAnswer kMissing = SystemAnswer::missing(kMissingWords);
const SystemAnswer kDenied = SystemAnswer::failed(ErrorKind::pathFileAccessError, kDeniedWords);
// The rows never expect unprintable back. Each way puts a kind of its own in its place:
// fileNotFound for a text input, pathFileAccessError for a text output or a record file. The words
// stay kDeniedWords.
const SystemAnswer kNoKind = SystemAnswer::failed(ErrorKind::unprintable, kDeniedWords);
// Only a text output reports this as tooManyFiles. A text input turns it into fileNotFound and a
// record file into pathFileAccessError, all three with kFullWords.
const SystemAnswer kTooMany = SystemAnswer::tooManyFiles(kFullWords);
const SystemAnswer kReadOnlyMedium = SystemAnswer::failed(ErrorKind::permissionDenied, kDeniedWords);

// A regular file that every call opens.
OpenFacts file() {
  // The fields not set here keep the defaults of OpenFacts, and the rows rely on those: calls that
  // are allowed, a directory that exists and no link to nothing.
  OpenFacts facts;
  facts.type = EntryType::regularFile;
  // Both texts are filled in even for a regular file, so that withType can change the type alone
  // and the rule still has the right words to choose from.
  facts.words = {kDirectoryWords, kNotRegularWords};
  return facts;
}

// A name with no entry: every call that opens an existing file finds none.
OpenFacts missing() {
  OpenFacts facts = file();
  facts.type = EntryType::missing;
  // The create answer stays allowed, which is why a new output or record file succeeds on these
  // facts. inMissingDirectory and creating are the helpers that change it.
  facts.readWrite = facts.write = facts.read = kMissing;
  return facts;
}

// Like the helpers after it, this takes the facts by value and returns the changed copy, so calls
// can be nested. The answers of the calls stay as they were: withType(file(),
// EntryType::directory) is a directory whose open succeeded and which must be refused by its type.
OpenFacts withType(OpenFacts facts, EntryType type) {
  facts.type = type;
  return facts;
}

// Meant to wrap missing(), since it leaves the three opening answers alone. For a text input the
// read answer is then the same kMissing with or without the directory, and directoryExists alone
// turns fileNotFound into pathNotFound.
OpenFacts inMissingDirectory(OpenFacts facts) {
  facts.directoryExists = false;
  facts.create = kMissing;
  return facts;
}

// Also wraps missing(), because opening such a link finds no entry. The flag makes a text output
// or record file fail with kLinkToNothing although create is allowed; a text input still reports a
// plain missing file.
OpenFacts linkToNothing(OpenFacts facts) {
  facts.linkToNothing = true;
  return facts;
}

// The rows use this on missing() only: creation is refused in a directory that exists, so the
// failure is that of the create answer and not pathNotFound.
OpenFacts creating(OpenFacts facts, SystemAnswer create) {
  facts.create = create;
  return facts;
}

// Answers for a record file's three calls, read-write, write, read.
OpenFacts answering(OpenFacts facts, SystemAnswer readWrite, SystemAnswer write, SystemAnswer read) {
  // The input rows spoil only the read answer and the single-answer output rows only the write
  // answer, so a rule that consulted the wrong call would see kAllowed and fail the row.
  facts.readWrite = readWrite;
  facts.write = write;
  facts.read = read;
  return facts;
}

TEST(OpenRulesTest, EachWayDecidesItsFailureFromTheFacts) {
  const struct {
    const char* name;
    OpenWay way;
    OpenFacts facts;
    ErrorKind kind;
    std::string_view words;
    // Access::none does not by itself mean failure: an existing text output and a device as output
    // both succeed with it, while a new output is granted readWrite.
    Access granted;
  } rows[] = {
      // Inputs.
      {"input that opens", OpenWay::textInput, file(), ErrorKind::none, {}, Access::readOnly},
      {"missing input", OpenWay::textInput, missing(), ErrorKind::fileNotFound, kMissingWords,
       Access::none},
      {"missing inspected file", OpenWay::inspect, missing(), ErrorKind::pathNotFound,
       kMissingWords, Access::none},
      {"input in a missing directory", OpenWay::textInput, inMissingDirectory(missing()),
       ErrorKind::pathNotFound, kMissingWords, Access::none},
      {"input the system refuses", OpenWay::textInput,
       answering(file(), kAllowed, kAllowed, kDenied), ErrorKind::pathFileAccessError, kDeniedWords,
       Access::none},
      {"input refused with no kind of its own", OpenWay::textInput,
       answering(file(), kAllowed, kAllowed, kNoKind), ErrorKind::fileNotFound, kDeniedWords,
       Access::none},
      {"input with no file left to open", OpenWay::textInput,
       answering(file(), kAllowed, kAllowed, kTooMany), ErrorKind::fileNotFound, kFullWords,
       Access::none},
      {"directory as input", OpenWay::textInput, withType(file(), EntryType::directory),
       ErrorKind::pathFileAccessError, kDirectoryWords, Access::none},
      {"FIFO as input", OpenWay::textInput, withType(file(), EntryType::fifo),
       ErrorKind::pathFileAccessError, kNotRegularWords, Access::none},
      {"device as inspected file", OpenWay::inspect, withType(file(), EntryType::device),
       ErrorKind::pathFileAccessError, kNotRegularWords, Access::none},
      {"link to nothing as input is a missing file", OpenWay::textInput, linkToNothing(missing()),
       ErrorKind::fileNotFound, kMissingWords, Access::none},
      // Outputs.
      {"existing output", OpenWay::textOutput, file(), ErrorKind::none, {}, Access::none},
      {"new output", OpenWay::textOutput, missing(), ErrorKind::none, {}, Access::readWrite},
      {"output in a missing directory", OpenWay::textOutput, inMissingDirectory(missing()),
       ErrorKind::pathNotFound, kMissingWords, Access::none},
      {"output its directory refuses", OpenWay::textOutput, creating(missing(), kDenied),
       ErrorKind::pathFileAccessError, kDeniedWords, Access::none},
      {"output on a read-only medium", OpenWay::textOutput,
       answering(file(), kAllowed, kReadOnlyMedium, kAllowed), ErrorKind::permissionDenied,
       kDeniedWords, Access::none},
      {"output with no file left to open", OpenWay::textOutput,
       answering(file(), kAllowed, kTooMany, kAllowed), ErrorKind::tooManyFiles, kFullWords,
       Access::none},
      {"output refused with no kind of its own", OpenWay::textOutput,
       answering(file(), kAllowed, kNoKind, kAllowed), ErrorKind::pathFileAccessError, kDeniedWords,
       Access::none},
      {"output through a link to nothing", OpenWay::textOutput, linkToNothing(missing()),
       ErrorKind::pathFileAccessError, kLinkToNothing, Access::none},
      {"output through a link to nothing in a missing directory", OpenWay::textOutput,
       linkToNothing(answering(missing(), kMissing,
                               SystemAnswer::failed(ErrorKind::pathNotFound, kMissingWords),
                               kMissing)),
       ErrorKind::pathFileAccessError, kLinkToNothing, Access::none},
      {"directory that opened as output", OpenWay::textOutput,
       withType(file(), EntryType::directory), ErrorKind::pathFileAccessError, kDirectoryWords,
       Access::none},
      {"device as output",
       OpenWay::textOutput,
       withType(file(), EntryType::device),
       ErrorKind::none,
       {},
       Access::none},
      // Record files.
      {"record file read-write",
       OpenWay::recordFile,
       file(),
       ErrorKind::none,
       {},
       Access::readWrite},
      {"record file write only",
       OpenWay::recordFile,
       answering(file(), kDenied, kAllowed, kDenied),
       ErrorKind::none,
       {},
       Access::writeOnly},
      {"record file read only",
       OpenWay::recordFile,
       answering(file(), kDenied, kDenied, kAllowed),
       ErrorKind::none,
       {},
       Access::readOnly},
      {"record file no way: the first call's failure", OpenWay::recordFile,
       answering(file(), kReadOnlyMedium, kDenied, kNoKind), ErrorKind::permissionDenied,
       kDeniedWords, Access::none},
      {"record file refused with no kind of its own", OpenWay::recordFile,
       answering(file(), kNoKind, kNoKind, kNoKind), ErrorKind::pathFileAccessError, kDeniedWords,
       Access::none},
      {"record file with no file left to open", OpenWay::recordFile,
       answering(file(), kTooMany, kTooMany, kTooMany), ErrorKind::pathFileAccessError, kFullWords,
       Access::none},
      {"missing record file is created",
       OpenWay::recordFile,
       missing(),
       ErrorKind::none,
       {},
       Access::readWrite},
      {"record file in a missing directory", OpenWay::recordFile, inMissingDirectory(missing()),
       ErrorKind::pathNotFound, kMissingWords, Access::none},
      {"record file its directory refuses", OpenWay::recordFile, creating(missing(), kDenied),
       ErrorKind::pathFileAccessError, kDeniedWords, Access::none},
      {"record file through a link to nothing", OpenWay::recordFile, linkToNothing(missing()),
       ErrorKind::pathFileAccessError, kLinkToNothing, Access::none},
      {"directory as record file", OpenWay::recordFile, withType(file(), EntryType::directory),
       ErrorKind::pathFileAccessError, kDirectoryWords, Access::none},
      {"socket as record file", OpenWay::recordFile, withType(file(), EntryType::socket),
       ErrorKind::pathFileAccessError, kNotRegularWords, Access::none},
      {"write-only FIFO as record file", OpenWay::recordFile,
       withType(answering(file(), kDenied, kAllowed, kDenied), EntryType::fifo),
       ErrorKind::pathFileAccessError, kNotRegularWords, Access::none},
  };
  // Record files try read-write, then write, then read. With answers denied, allowed, denied the
  // grant is writeOnly. When all three fail, the first failure is reported: kReadOnlyMedium,
  // kDenied, kNoKind gives permissionDenied. An entry's type can still refuse what a call allowed,
  // as for the write-only FIFO.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const OpenDecision decision = decideOpen(row.way, row.facts);
    EXPECT_EQ(decision.failure.kind, row.kind);
    EXPECT_EQ(decision.failure.reason, row.words);
    EXPECT_EQ(decision.granted, row.granted);
    // Derived instead of listed: a file is created only when the open succeeds and there was no
    // entry. A new output gives true. An existing output succeeds but gives false, and so does an
    // output through a link to nothing, whose type is missing but which fails.
    EXPECT_EQ(decision.creates,
              row.kind == ErrorKind::none && row.facts.type == EntryType::missing);
  }
}

}  // namespace
}  // namespace kelvanir
