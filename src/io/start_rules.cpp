// Deciding the start of an outside interpreter from the facts of its program.
#include "io/start_rules.h"

#include <cstdint>
#include <span>

namespace kelvanir {
namespace {

constexpr std::string_view kLoadableMark =
    "\x7f"
    "ELF";
constexpr std::string_view kScriptMark = "#!";

// The program a script's first line names: the word after "#!" and any blanks; empty when
// there is none.
std::string scriptProgram(std::string_view head) {
  std::size_t at = kScriptMark.size();
  while (at < head.size() && (head[at] == ' ' || head[at] == '\t')) ++at;
  std::size_t end = at;
  while (end < head.size() && head[end] != ' ' && head[end] != '\t' && head[end] != '\n') ++end;
  return std::string(head.substr(at, end - at));
}

}  // namespace

Failure startRefusal(const Failure& failure) {
  return {failure.kind == ErrorKind::outOfMemory ? ErrorKind::outOfMemory
                                                 : ErrorKind::illegalFunctionCall,
          failure.reason};
}

StartOutlook decideStart(const std::string& program,
                         const std::function<ProgramFacts(const std::string&)>& factsOf,
                         const StartWords& words) {
  std::string path = program;
  for (int depth = 0;; ++depth) {
    const std::string named = depth == 0 ? std::string() : path;
    const auto refused = [&named](const Failure& failure) {
      return StartOutlook{
          startRefusal(failure),
          named.empty() ? std::string() : "the program its first line names, " + named};
    };
    const ProgramFacts facts = factsOf(path);
    if (!facts.found.ok()) return refused(facts.found);
    if (facts.type != EntryType::regularFile) {
      return refused({ErrorKind::illegalFunctionCall, words.notRegular});
    }
    // A program the user may run but not read starts; what it is cannot be seen.
    if (!facts.head) return {};
    const std::string_view head = *facts.head;
    if (head.substr(0, kLoadableMark.size()) == kLoadableMark) return {};
    if (head.substr(0, kScriptMark.size()) != kScriptMark) {
      return refused({ErrorKind::illegalFunctionCall, words.notProgram});
    }
    if (depth >= kMaxScriptDepth) return refused({ErrorKind::illegalFunctionCall, words.tooDeep});
    path = scriptProgram(head);
    if (path.empty()) return refused({ErrorKind::illegalFunctionCall, words.notProgram});
  }
}

std::optional<std::string> programHead(FileSystem& fs, std::string_view path) {
  auto opened = fs.open(path, OpenWay::inspect);
  if (!opened.ok()) return std::nullopt;
  std::string head(kProgramHeadLength, '\0');
  const auto read =
      opened.value->readAt(0, std::span(reinterpret_cast<std::uint8_t*>(head.data()), head.size()));
  head.resize(read.value);
  (void)opened.value->close();
  return head;
}

}  // namespace kelvanir
