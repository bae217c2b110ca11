// RENAME, SORT and DEL without an outside interpreter.
#include "lists/builtin_interpreter.h"

#include <algorithm>
#include <array>
#include <new>

#include "io/files.h"
#include "io/text_input.h"
#include "io/text_output.h"

namespace kelvanir {
namespace {

// Splits at blanks alone, so a run of blanks gives no empty word and a tab stays inside its word.
// The views point into `command` and last only as long as its text.
std::vector<std::string_view> words(std::string_view command) {
  std::vector<std::string_view> result;
  std::size_t start = 0;
  while (start < command.size()) {
    if (command[start] == ' ') {
      ++start;
      continue;
    }
    // Without a further blank, find gives npos; min turns that into the size, so the last word
    // ends the loop.
    const std::size_t end = std::min(command.find(' ', start), command.size());
    result.push_back(command.substr(start, end - start));
    start = end;
  }
  return result;
}

// Going through unsigned char keeps bytes from 128 up above the ASCII ones even where char is
// signed. 'b' is 98 and becomes 98 - 97 + 65 = 66, the key of 'B'.
unsigned char collationKey(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 'a' && byte <= 'z' ? static_cast<unsigned char>(byte - 'a' + 'A') : byte;
}

bool isCommand(std::string_view word, std::string_view name) { return capitals(word) == name; }

}  // namespace

bool sortsBefore(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return collationKey(x) < collationKey(y);
  });
}

void sortLines(std::vector<std::string_view>& lines) {
  std::stable_sort(lines.begin(), lines.end(), sortsBefore);
}

void BuiltinInterpreter::run(std::string_view command) {
  const auto w = words(command);
  if (w.size() == 3 && isCommand(w[0], "RENAME")) return renameFile(w[1], w[2]);
  // The redirections must touch their names: "SORT < in > out" splits into five words and ends as
  // a bad command, and a lone "<" is refused by the size check.
  if (w.size() == 3 && isCommand(w[0], "SORT") && w[1].size() > 1 && w[1][0] == '<' &&
      w[2].size() > 1 && w[2][0] == '>') {
    return sortFile(w[1].substr(1), w[2].substr(1));
  }
  if (w.size() == 2 && isCommand(w[0], "DEL")) return deleteFile(w[1]);
  messages_("Bad command or file name");
}

void BuiltinInterpreter::renameFile(std::string_view from, std::string_view to) {
  if (isBadFileName(from) || isBadFileName(to) || !fs_.fileSize(from) ||
      fs_.rename(from, to) != ErrorKind::none) {
    messages_("Duplicate file name or file not found");
  }
}

void BuiltinInterpreter::sortFile(std::string_view input, std::string_view output) {
  // Memory running out is a failed command like any other: the checks of the sort phase then
  // keep the list.
  try {
    // The lines one after another in one text, and where each stands in it.
    Text bytes;
    // Offsets rather than views, because `bytes` may move its storage as it grows; the views are
    // made once it is complete.
    std::vector<std::pair<std::size_t, std::size_t>> places;
    try {
      TextInput in =
          openTextInput(fs_, input, Location::startInterpreter, Location::startInterpreter);
      while (!in.atEndOfText()) {
        const std::string_view line = in.readTextLineView();
        places.emplace_back(bytes.size(), line.size());
        bytes += line;
      }
      // All input is in memory and closed before the output is created, which empties an existing
      // file. So a failed read leaves the output untouched, and input and output may be the same
      // file.
      in.close();
    } catch (const RunError& error) {
      if (error.kind() == ErrorKind::fileNotFound) {
        messages_("File not found");
      } else {
        sortFailed(error.kind());
      }
      return;
    }
    std::vector<std::string_view> lines;
    lines.reserve(places.size());
    for (const auto& [at, length] : places)
      lines.push_back(std::string_view(bytes).substr(at, length));
    sortLines(lines);
    TextOutput out =
        createTextOutput(fs_, output, Location::startInterpreter, Location::startInterpreter);
    for (const std::string_view line : lines) out.writeTextLine(line);
    // Closing here raises a failure to write the last buffered bytes; the destructor would drop it
    // silently.
    out.close();
  } catch (const RunError& error) {
    sortFailed(error.kind());
  } catch (const std::bad_alloc&) {
    // The run goes on: memory running out later is reported from the runtime's own pool.
    sortFailed(ErrorKind::outOfMemory);
  }
}

void BuiltinInterpreter::sortFailed(ErrorKind kind) {
  // Composed without allocating, since memory may be what ran out.
  constexpr std::string_view kPrefix = "SORT: ";
  std::array<char, 64> text{};
  const std::string_view message = errorMessage(kind);
  // The prefix takes 6 of the 64 bytes, so a message is cut after 58, and the subtraction below
  // cannot go under zero.
  const std::size_t length = std::min(text.size(), kPrefix.size() + message.size());
  std::copy(kPrefix.begin(), kPrefix.end(), text.begin());
  std::copy_n(message.begin(), length - kPrefix.size(), text.begin() + kPrefix.size());
  messages_(std::string_view(text.data(), length));
}

void BuiltinInterpreter::deleteFile(std::string_view path) {
  // A bad name is turned down before the file system is asked to remove anything.
  if (isBadFileName(path) || fs_.remove(path) != ErrorKind::none) messages_("File not found");
}

}  // namespace kelvanir
