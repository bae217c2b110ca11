// Golden runs of the built program: each directory tests/golden/<case>/ is one whole run in a
// fresh directory, and every output file is compared byte for byte with a hand-written file.
//
// A case directory holds:
//   board.txt   the host records (support/board_file.h), built into USERS.DAT, MCONF.DAT,
//               FAREA.DAT and, when it has access lines, USERS.SUP
//   args        optional: the command-line arguments, one per line
//   env         optional: NAME=value lines, the program's whole environment besides PATH
//               (so COMSPEC is absent unless set here); a value "@name" names a helper of
//               tests/golden/_helpers/ (a stand-in command interpreter, say), which is copied
//               into the run directory, made executable, and given by its absolute path
//   expected/   the outcome:
//     <path>      each file other than the control files below is the notation
//                 (support/notation.h) of the output file at <path> of the run directory
//     stdout      notation of the exact standard output; without it, standard output must be
//                 empty (the program's own output there is only a fatal error report; an
//                 outside command interpreter inherits it and prints there too)
//     stderr      the exact standard error as text lines, each ended as the platform ends
//                 lines (LF, or CR LF on Windows): the line that names a fatal report's cause,
//                 or messages of the program's own commands; without it, standard error must
//                 be empty, unless an outside interpreter (env) prints there. Where the system's
//                 words differ, stderr-windows stands for it on Windows.
//     absent      paths, one per line, that must not exist after the run
//     unchanged   paths, one per line, of input files that must keep their bytes
//   anything else (KELVAN.CFG, CALLERS.LOG, an earlier MSGALL.BBS or 1.BAK, subdirectories)
//               is copied byte for byte into the run directory.
// Every run must end with exit status 0, and the host files must be unchanged by it. Before
// it, the configuration check runs on the same board with the same arguments and environment:
// it must change nothing and foresee how the run ends.
// gtest_discover_tests lists the cases when the test binary is built, so a new case directory
// shows up as a test after the next build that relinks the binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/board_file.h"
#include "support/check_against_run.h"
#include "support/notation.h"
#include "support/run_program.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;

const fs::path& goldenRoot() {
  static const fs::path root = fs::path(KELVANIR_SOURCE_DIR) / "tests" / "golden";
  return root;
}

std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  std::error_code missing;
  for (const auto& entry : fs::directory_iterator(goldenRoot(), missing)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.front() != '_') names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The lines of a control file, without their line ends; blank lines are skipped.
std::vector<std::string> controlLines(const fs::path& path, bool keepBlank = false) {
  std::vector<std::string> lines;
  if (!fileExists(path)) return lines;
  const Bytes text = readFile(path);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == Bytes::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (keepBlank || !line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

bool isInputOnly(const fs::path& relative) {
  const std::string first = relative.begin()->string();
  return first == "board.txt" || first == "args" || first == "env" || first == "expected";
}

void copyInputs(const fs::path& caseDir, const fs::path& runDir) {
  for (auto it = fs::recursive_directory_iterator(caseDir);
       it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), caseDir);
    if (isInputOnly(relative)) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_directory()) {
      fs::create_directories(runDir / relative);
    } else {
      writeFile(runDir / relative, readFile(it->path()));
    }
  }
}

// The directory of helpers that cases share; being named with "_", it is no case itself.
fs::path helperDir() { return goldenRoot() / "_helpers"; }

std::map<std::string, std::string> environmentOf(const fs::path& caseDir, const fs::path& runDir) {
  std::map<std::string, std::string> environment;
  for (const std::string& line : controlLines(caseDir / "env")) {
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) throw std::invalid_argument("env line without '=': " + line);
    std::string value = line.substr(equals + 1);
    if (!value.empty() && value.front() == '@') {
      const fs::path helper = runDir / value.substr(1);
      writeFile(helper, readFile(helperDir() / value.substr(1)));
      fs::permissions(helper, fs::perms::owner_all, fs::perm_options::add);
      value = helper.string();
    }
    environment[line.substr(0, equals)] = value;
  }
  return environment;
}

// The files of expected/ that stand for output files, by path relative to expected/.
std::vector<fs::path> expectedOutputs(const fs::path& expectedDir) {
  std::vector<fs::path> outputs;
  for (const auto& entry : fs::recursive_directory_iterator(expectedDir)) {
    if (!entry.is_regular_file()) continue;
    const fs::path relative = fs::relative(entry.path(), expectedDir);
    const std::string name = relative.string();
    if (name == "stdout" || name == "stderr" || name == "stderr-windows" || name == "absent" ||
        name == "unchanged") {
      continue;
    }
    outputs.push_back(relative);
  }
  std::sort(outputs.begin(), outputs.end());
  return outputs;
}

class GoldenCase : public ::testing::TestWithParam<std::string> {};

TEST_P(GoldenCase, OutputsMatch) {
  const fs::path caseDir = goldenRoot() / GetParam();
  const fs::path expectedDir = caseDir / "expected";
  ASSERT_TRUE(fs::is_directory(expectedDir)) << "no expected/ in " << GetParam();

  TempDir temp;
  const fs::path runDir = temp.path() / "board";
  fs::create_directories(runDir);
  copyInputs(caseDir, runDir);

  const auto hostFiles = fileExists(caseDir / "board.txt")
                             ? buildBoardFiles(readFile(caseDir / "board.txt"))
                             : std::map<fs::path, Bytes>{};
  for (const auto& [path, bytes] : hostFiles) writeFile(runDir / path, bytes);

  std::map<fs::path, Bytes> unchanged;
  for (const std::string& path : controlLines(expectedDir / "unchanged")) {
    ASSERT_TRUE(fileExists(runDir / path)) << "unchanged file is no input: " << path;
    unchanged[path] = readFile(runDir / path);
  }

  // The check first, on the very board the run then meets: it changes nothing, and it must
  // foresee the run's end. What an outside interpreter does is the interpreter's own.
  const std::vector<std::string> arguments = controlLines(caseDir / "args", true);
  const std::map<std::string, std::string> environment = environmentOf(caseDir, runDir);
  std::vector<std::string> checkArguments = {"--check"};
  checkArguments.insert(checkArguments.end(), arguments.begin(), arguments.end());
  const Snapshot before = snapshot(runDir);
  const ProgramRun check = runProgramIn(runDir, checkArguments, environment);
  EXPECT_EQ(snapshot(runDir), before) << "the check changed the board";

  const ProgramRun run = runProgramIn(runDir, arguments, environment);
  EXPECT_EQ(run.exitStatus, 0);
  expectCheckForesees(
      check, run,
      environment.count("COMSPEC") != 0 ? Foresight::onlyTheRunKnows : Foresight::filesDecide);

  const std::string expectedStdout = fileExists(expectedDir / "stdout")
                                         ? decodeNotationFile(expectedDir / "stdout")
                                         : std::string();
  const std::string stdoutDifference = firstDifference(expectedStdout, run.standardOutput);
  EXPECT_TRUE(stdoutDifference.empty())
      << "standard output: " << stdoutDifference << "\nstandard error: " << run.standardError;

#ifdef _WIN32
  const char* lineEnd = "\r\n";
  const fs::path stderrFile = fileExists(expectedDir / "stderr-windows")
                                  ? expectedDir / "stderr-windows"
                                  : expectedDir / "stderr";
#else
  const char* lineEnd = "\n";
  const fs::path stderrFile = expectedDir / "stderr";
#endif
  if (fileExists(stderrFile) || !fileExists(caseDir / "env")) {
    std::string expectedStderr;
    for (const std::string& line : controlLines(stderrFile, true)) {
      expectedStderr += line + lineEnd;
    }
    EXPECT_EQ(firstDifference(expectedStderr, run.standardError), "")
        << "standard error: " << run.standardError;
  }

  for (const fs::path& relative : expectedOutputs(expectedDir)) {
    SCOPED_TRACE(relative.string());
    if (!fileExists(runDir / relative)) {
      ADD_FAILURE() << "missing output file " << relative;
      continue;
    }
    EXPECT_EQ(
        firstDifference(decodeNotationFile(expectedDir / relative), readFile(runDir / relative)),
        "");
  }
  for (const std::string& path : controlLines(expectedDir / "absent")) {
    EXPECT_FALSE(fileExists(runDir / path)) << path << " must not exist after the run";
  }
  for (const auto& [path, bytes] : unchanged) {
    SCOPED_TRACE("unchanged " + path.string());
    ASSERT_TRUE(fileExists(runDir / path)) << "removed by the run";
    const std::string difference = firstDifference(bytes, readFile(runDir / path));
    EXPECT_TRUE(difference.empty()) << difference;
  }
  for (const auto& [path, bytes] : hostFiles) {
    SCOPED_TRACE("host file " + path.string());
    ASSERT_TRUE(fileExists(runDir / path)) << "removed by the run";
    const std::string difference = firstDifference(bytes, readFile(runDir / path));
    EXPECT_TRUE(difference.empty()) << difference;
  }
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenCase, ::testing::ValuesIn(caseNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(GoldenCase);

}  // namespace
}  // namespace kelvanir::testing
