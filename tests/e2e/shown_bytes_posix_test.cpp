// Bytes of a setting, a caller's name or a path that reach the program's own lines (the line
// after the fatal report, the check's report), end to end: each is shown so that the sysop's
// terminal takes nothing of it for a control, in the C locale and in a UTF-8 locale.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/code_page.h"
#include "base/shown_text.h"
#include "support/check_against_run.h"
#include "support/run_program.h"
#include "support/sample_board.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

struct Bytes {
  std::string name;
  std::string bytes;
  std::string inC;     // as shown in the C locale
  std::string inUtf8;  // as shown in a UTF-8 locale
};

std::string hex(int byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string{'<', kDigits[byte >> 4], kDigits[byte & 15], '>'};
}

// 0 to 31 and 127, 128 to 159, a right-to-left override, half a UTF-8 character. `inLine`:
// the bytes can stand in a line of KELVAN.CFG (NUL is dropped there, CR and byte 26 end it).
std::vector<Bytes> byteTable(bool inLine) {
  std::vector<Bytes> rows;
  for (int byte = 0; byte < 32; ++byte) {
    if (byte == 0 || (inLine && (byte == 13 || byte == 26))) continue;
    rows.push_back({"byte " + std::to_string(byte), std::string(1, static_cast<char>(byte)),
                    hex(byte), hex(byte)});
  }
  rows.push_back({"byte 127", "\x7F", "<7F>", "<7F>"});
  for (int byte = 128; byte < 160; ++byte) {
    std::string letter;
    appendCodePage437(letter, static_cast<unsigned char>(byte));
    rows.push_back({"byte " + std::to_string(byte), std::string(1, static_cast<char>(byte)),
                    hex(byte), letter});
  }
  rows.push_back({"E2 80 AE", "\xE2\x80\xAE", "<E2><80><AE>", "\xCE\x93\xC3\x87\xC2\xAB"});
  rows.push_back({"half a UTF-8 character", "\xC3", "<C3>", "\xE2\x94\x9C"});
  return rows;
}

// Nothing in `text` but printable ASCII and the line ends.
void expectOnlyAscii(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(c == '\n' || (byte >= 32 && byte < 127)) << "byte " << int{byte} << " in " << text;
  }
}

const std::map<std::string, std::map<std::string, std::string>> kLocales = {
    {"C", {{"LC_ALL", "C"}}},
    {"UTF-8", {{"LC_ALL", "C.UTF-8"}}},
};

// A directory setting (DataDir), the caller log's directory (LogDir) and the interpreter's file
// name (COMSPEC), each holding the bytes: the run ends with a report whose line names the path,
// as the check foresees it.
TEST(ShownBytesTest, TheCauseLineShowsEveryByteSafely) {
  const struct {
    const char* name;
    bool inLine;
    std::size_t line;  // of KELVAN.CFG, or 0 for COMSPEC
    std::string before, after;
  } places[] = {
      {"DataDir", true, 4, "BBS\\DATA", "\\"},
      {"LogDir", true, 5, "BBS\\LOG", "\\"},
      {"COMSPEC", false, 0, "/no/such/dir", "/COMMAND.COM"},
  };
  for (const auto& place : places) {
    for (const Bytes& row : byteTable(place.inLine)) {
      for (const auto& [locale, environment] : kLocales) {
        SCOPED_TRACE(std::string(place.name) + ", " + row.name + ", " + locale);
        TempDir dir;
        copySampleBoard(dir.path());
        std::map<std::string, std::string> env = environment;
        const std::string value = place.before + row.bytes + place.after;
        if (place.line != 0) {
          replaceConfigurationLine(dir.path(), place.line, value);
        } else {
          env["COMSPEC"] = value;
        }
        const Snapshot before = snapshot(dir.path());
        const ProgramRun check = runProgramIn(dir.path(), {"--check"}, env);
        EXPECT_EQ(snapshot(dir.path()), before) << "the check changed the board";
        const ProgramRun run = runProgramIn(dir.path(), {}, env);
        expectCheckForesees(check, run, Foresight::filesDecide);
        EXPECT_EQ(run.exitStatus, 0);
        const std::string shown = locale == "C" ? row.inC : row.inUtf8;
        EXPECT_NE(run.standardError.find(place.before + shown + place.after), std::string::npos)
            << run.standardError;
        if (locale == "C") expectOnlyAscii(run.standardError);
        // One line, which holds the bytes nowhere as they are.
        ASSERT_FALSE(run.standardError.empty());
        const std::string line = run.standardError.substr(0, run.standardError.size() - 1);
        EXPECT_EQ(run.standardError.back(), '\n');
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        EXPECT_EQ(line.find(row.bytes), std::string::npos) << line;
        if (place.line != 0) {
          // A run that ended before the lists leaves every entry as it was.
          EXPECT_EQ(snapshot(dir.path()), before);
        }
      }
    }
  }
}

// Nothing in `text` that a UTF-8 terminal could take for a control: valid UTF-8 throughout,
// and no control character but the line ends.
void expectOnlyShownUtf8(const std::string& text) {
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] == '\n') {
      ++at;
      continue;
    }
    const std::size_t start = at;
    const std::optional<char32_t> c = nextUtf8Character(text, at);
    ASSERT_TRUE(c.has_value()) << "no UTF-8 at byte " << start << " of " << text;
    EXPECT_TRUE(isShownAsItself(*c)) << "U+" << std::hex << static_cast<std::uint32_t>(*c)
                                     << " at byte " << std::dec << start << " of " << text;
  }
}

// The check's report, with the bytes in a setting (Title 1), in the name of the caller that
// CALLERS.LOG gives, and in a path (DataDir): each line holds nothing that the terminal could
// take for a control, in the C locale and in a UTF-8 locale.
TEST(ShownBytesTest, TheChecksReportShowsEveryByteSafely) {
  const struct {
    const char* name;
    std::function<void(const std::filesystem::path&, const std::string&)> put;
  } places[] = {
      {"Title 1",
       [](const std::filesystem::path& dir, const std::string& bytes) {
         replaceConfigurationLine(dir, 17, "Local " + bytes + " Conferences");
       }},
      {"the caller's name",
       [](const std::filesystem::path& dir, const std::string& bytes) {
         writeFile(dir / "BBS/CALLERS.LOG", readFile(dir / "BBS/CALLERS.LOG") + "MARY " + bytes +
                                                " JONES logged on at 11:00 on node 1\r\n");
       }},
      {"DataDir",
       [](const std::filesystem::path& dir, const std::string& bytes) {
         replaceConfigurationLine(dir, 4, "BBS\\DATA" + bytes + "\\");
       }},
  };
  for (const auto& place : places) {
    for (const Bytes& row : byteTable(true)) {
      for (const auto& [locale, environment] : kLocales) {
        SCOPED_TRACE(std::string(place.name) + ", " + row.name + ", " + locale);
        TempDir dir;
        copySampleBoard(dir.path());
        place.put(dir.path(), row.bytes);
        const ProgramRun check = runProgramIn(dir.path(), {"--check"}, environment);
        EXPECT_NE(check.exitStatus, 3) << check.standardError;
        EXPECT_NE(check.standardOutput.find(locale == "C" ? row.inC : row.inUtf8),
                  std::string::npos)
            << check.standardOutput;
        if (locale == "C") {
          expectOnlyAscii(check.standardOutput);
        } else {
          expectOnlyShownUtf8(check.standardOutput);
        }
      }
    }
  }
}

}  // namespace
}  // namespace kelvanir::testing
