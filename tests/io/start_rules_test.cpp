// The rule of starting an outside interpreter, fed the facts of its programs directly.
#include "io/start_rules.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

namespace kelvanir {
namespace {

// kMissing is not part of kWords: it arrives inside the facts of a program, as the reason of its
// failure, and must come out unchanged.
constexpr std::string_view kNotRegular = "not regular";
constexpr std::string_view kNotProgram = "not a program";
constexpr std::string_view kTooDeep = "too deep";
constexpr std::string_view kMissing = "no such program";
// The three texts are handed over by position and share one type, so a swapped pair would still
// compile and show only in the rows.
const StartWords kWords{kNotRegular, kNotProgram, kTooDeep};

ProgramFacts program(std::string head) {
  ProgramFacts facts;
  facts.type = EntryType::regularFile;
  facts.head = std::move(head);
  return facts;
}

// No head at all differs from an empty one: a program that cannot be read is expected to start,
// while an empty file is refused with kNotProgram.
ProgramFacts unreadable() {
  ProgramFacts facts = program("");
  facts.head.reset();
  return facts;
}

ProgramFacts failing(ErrorKind kind) {
  ProgramFacts facts;
  facts.found = Failure(kind, kMissing);
  return facts;
}

// The head is present but empty, which alone would give kNotProgram. The rows expect kNotRegular,
// so the type has to be judged before the content.
ProgramFacts ofType(EntryType type) {
  ProgramFacts facts = program("");
  facts.type = type;
  return facts;
}

// The literal is split because a hex escape takes in every hex digit that follows it, and the E of
// ELF is one.
const std::string kLoadable =
    "\x7f"
    "ELF\x02\x01";

// "I", a script of "/1", a script of "/2" and so on, `depth` scripts in all; the last names a
// loadable program.
std::map<std::string, ProgramFacts> scriptsOfScripts(int depth) {
  std::map<std::string, ProgramFacts> programs;
  std::string name = "I";
  // For a depth of 2, "I" holds "#!/1", "/1" holds "#!/2", and the line after the loop makes "/2"
  // loadable.
  for (int next = 1; next <= depth; ++next) {
    programs[name] = program("#!/" + std::to_string(next) + "\n");
    name = "/" + std::to_string(next);
  }
  programs[name] = program(kLoadable);
  return programs;
}

// The detail stays empty when "I" itself fails and otherwise names the program where the chain
// stopped: /b, not /a, for a script of a script of a directory. Five scripts in a row still start;
// with six, the chain stops at /5, the sixth script, before the loadable /6 counts.
TEST(StartRulesTest, AProgramStartsByWhatItIsAndWhatItsFirstLineNames) {
  const struct {
    const char* name;
    std::map<std::string, ProgramFacts> programs;  // the interpreter is "I"
    ErrorKind kind;
    std::string_view words;
    std::string detail;
  } rows[] = {
      {"a loadable program", {{"I", program(kLoadable)}}, ErrorKind::none, {}, ""},
      {"a program that cannot be read", {{"I", unreadable()}}, ErrorKind::none, {}, ""},
      {"missing",
       {{"I", failing(ErrorKind::fileNotFound)}},
       ErrorKind::illegalFunctionCall,
       kMissing,
       ""},
      {"memory ran out asking for it",
       {{"I", failing(ErrorKind::outOfMemory)}},
       ErrorKind::outOfMemory,
       kMissing,
       ""},
      {"a directory",
       {{"I", ofType(EntryType::directory)}},
       ErrorKind::illegalFunctionCall,
       kNotRegular,
       ""},
      {"a FIFO", {{"I", ofType(EntryType::fifo)}}, ErrorKind::illegalFunctionCall, kNotRegular, ""},
      {"an empty file", {{"I", program("")}}, ErrorKind::illegalFunctionCall, kNotProgram, ""},
      {"text that is no script",
       {{"I", program("echo hello\n")}},
       ErrorKind::illegalFunctionCall,
       kNotProgram,
       ""},
      {"a script of a loadable program",
       {{"I", program("#!/bin/sh -e\necho\n")}, {"/bin/sh", program(kLoadable)}},
       ErrorKind::none,
       {},
       ""},
      {"blanks before the program a script names",
       {{"I", program("#! \t/bin/sh\n")}, {"/bin/sh", program(kLoadable)}},
       ErrorKind::none,
       {},
       ""},
      {"a script that names no program",
       {{"I", program("#!  \n")}},
       ErrorKind::illegalFunctionCall,
       kNotProgram,
       ""},
      {"a script of a missing program",
       {{"I", program("#!/no/shell\n")}, {"/no/shell", failing(ErrorKind::fileNotFound)}},
       ErrorKind::illegalFunctionCall,
       kMissing,
       "the program its first line names, /no/shell"},
      {"a script of a script of a directory",
       {{"I", program("#!/a\n")}, {"/a", program("#!/b\n")}, {"/b", ofType(EntryType::directory)}},
       ErrorKind::illegalFunctionCall,
       kNotRegular,
       "the program its first line names, /b"},
      {"scripts as deep as the system follows", scriptsOfScripts(5), ErrorKind::none, {}, ""},
      {"scripts deeper than the system follows", scriptsOfScripts(6),
       ErrorKind::illegalFunctionCall, kTooDeep, "the program its first line names, /5"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // A path the row does not list is answered as missing, so a wrongly cut first line, such as
    // one that kept the "-e" after /bin/sh, fails the row.
    const auto factsOf = [&row](const std::string& path) {
      const auto found = row.programs.find(path);
      return found == row.programs.end() ? failing(ErrorKind::fileNotFound) : found->second;
    };
    const StartOutlook start = decideStart("I", factsOf, kWords);
    EXPECT_EQ(start.failure.kind, row.kind);
    EXPECT_EQ(start.failure.reason, row.words);
    EXPECT_EQ(start.detail, row.detail);
  }
}

// Memory running out keeps its kind; the four other kinds tried here all become
// illegalFunctionCall. The reason is kept, so the message still tells what went wrong.
TEST(StartRulesTest, AStartTheSystemRefusesIsIllegalUnlessMemoryRanOut) {
  EXPECT_EQ(startRefusal(Failure(ErrorKind::outOfMemory, "no memory")).kind,
            ErrorKind::outOfMemory);
  for (const ErrorKind kind : {ErrorKind::fileNotFound, ErrorKind::pathFileAccessError,
                               ErrorKind::unprintable, ErrorKind::diskFull}) {
    const Failure refused = startRefusal(Failure(kind, "why"));
    EXPECT_EQ(refused.kind, ErrorKind::illegalFunctionCall);
    EXPECT_EQ(refused.reason, "why");
  }
}

}  // namespace
}  // namespace kelvanir
