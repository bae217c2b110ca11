// The program ended by a signal while an outside interpreter runs one of its commands: the
// interpreter, which runs in a process group of its own, and everything it started end too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/check_against_run.h"
#include "support/configuration_builder.h"
#include "support/outside_interpreter_posix.h"
#include "support/process_end_posix.h"
#include "support/records.h"
#include "support/run_program.h"
#include "support/snapshot.h"
#include "support/temp_dir.h"
#include "support/wait_child_posix.h"

namespace kelvanir::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Waits for a file the interpreter writes, with a deadline of ten seconds at least; empty when
// it is still not there or not complete.
std::string awaitFile(const fs::path& path) {
  for (int i = 0; i < 1000; ++i) {
    if (fileExists(path)) {
      const std::string text = readFile(path);
      if (!text.empty() && text.back() == '\n') return text;
    }
    std::this_thread::sleep_for(10ms);
  }
  return "";
}

// Where a run in `dir` writes its standard output and error.
fs::path outputOf(const fs::path& dir) { return dir.string() + ".stdout"; }
fs::path errorsOf(const fs::path& dir) { return dir.string() + ".stderr"; }

// Starts the program in `dir` with COMSPEC `interpreter`, standard input from /dev/null and
// standard output and error in files; endOf waits for it and collects them.
pid_t startProgram(const fs::path& dir, const fs::path& interpreter) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputOf(dir).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorsOf(dir).c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  std::string program = programPath().string();
  std::string comspec = "COMSPEC=" + interpreter.string();
  std::string path = std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "");
  char* argv[] = {program.data(), nullptr};
  char* envp[] = {comspec.data(), path.data(), nullptr};
  pid_t child = 0;
  const int failure = posix_spawn(&child, argv[0], &actions, nullptr, argv, envp);
  posix_spawn_file_actions_destroy(&actions);
  return failure == 0 ? child : -1;
}

ProgramRun endOf(pid_t child, const fs::path& dir) {
  return collectRun(waitForChild(child), outputOf(dir), errorsOf(dir));
}

// The check on the board in `dir`, with the same interpreter: a signal is what only the run
// meets, so the check must say that the board itself lets a run complete.
ProgramRun checkOf(const fs::path& dir, const fs::path& interpreter) {
  return runProgramIn(dir, {"--check"}, {{"COMSPEC", interpreter.string()}});
}

// One network, sorted by the outside interpreter.
Bytes signalTestConfiguration() {
  return ConfigurationBuilder()
      .set(&Settings::ignoredLine1, "Signal test")
      .set(&Settings::sortFlag, "1")
      .network("EchoNet", "Echo Net")
      .bytes();
}

// A signal that ends the program while its SORT runs: the program first ends the interpreter
// and puts the backup back, so the list is complete (and unsorted) afterwards, whatever SORT had
// written into the list's name.
TEST(SignalDuringCommandTest, EndingTheProgramDuringSortKeepsTheList) {
  const std::string chatter = "Chatter" + std::string(26, ' ') + "0002<ALIAS>\r\n";
  const std::string trading =
      "Trading" + std::string(26, ' ') + "0001" + std::string(7, ' ') + "\r\n";
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir side;
    TempDir dir;
    const fs::path sorting = side.path() / "SORTING";
    // SORT writes into the list's name and then never ends.
    const fs::path interpreter = writeInterpreterWithSort(
        side.path(), "echo partial >\"${3#>}\"; echo $$ >" + sorting.string() + "; sleep 1000");
    writeFile(dir.path() / "KELVAN.CFG", signalTestConfiguration());
    writeFile(dir.path() / "CALLERS.LOG", crlfLines({"MARY JONES logged on"}));
    writeFile(dir.path() / "USERS.DAT",
              UserRecordBuilder().name("MARY JONES").security(20).bytes());
    writeFile(dir.path() / "MCONF.DAT",
              joinRecords(
                  {ConferenceRecordBuilder().name("Trading").network("ECHONET").bytes(),
                   ConferenceRecordBuilder().name("Chatter").network("ECHONET").alias(1).bytes()}));
    writeFile(dir.path() / "FAREA.DAT", "");
    writeFile(dir.path() / "USERS.SUP", "");
    writeFile(dir.path() / "MSGALL.BBS", "an earlier screen\r\n");
    const Snapshot before = snapshot(dir.path());
    const ProgramRun check = checkOf(dir.path(), interpreter);
    EXPECT_EQ(snapshot(dir.path()), before) << "the check changed the board";

    const pid_t child = startProgram(dir.path(), interpreter);
    ASSERT_GT(child, 0);
    const std::string shell = awaitFile(sorting);  // SORT has begun and written its output
    ::kill(child, signal);
    const ProgramRun run = endOf(child, dir.path());
    EXPECT_EQ(run.exitStatus, 128 + signal);
    expectCheckForesees(check, run, Foresight::onlyTheRunKnows);
    ASSERT_FALSE(shell.empty()) << "SORT never started";
    EXPECT_TRUE(endsSoon(std::stoi(shell))) << "the interpreter outlived the program";

    Snapshot expected = before;
    const Snapshot after = snapshot(dir.path());
    ASSERT_TRUE(after.count("1.DAT"));
    const std::string mode = after.at("1.DAT").substr(after.at("1.DAT").rfind(" mode "));
    expected["1.DAT"] = trading + chatter + mode;
    EXPECT_EQ(after, expected);
    ::kill(-std::stoi(shell), SIGKILL);  // whatever a failure left running
  }
}

TEST(SignalDuringCommandTest, EndingTheProgramEndsTheInterpreter) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    const fs::path interpreter = dir.path() / "interpreter.sh";
    writeFile(interpreter,
              "#!/bin/sh\nsleep 1000 & echo $! >CHILD.PID\necho $$ >SHELL.PID\nwait\n");
    fs::permissions(interpreter, fs::perms::owner_all);
    writeFile(dir.path() / "KELVAN.CFG", signalTestConfiguration());
    writeFile(dir.path() / "CALLERS.LOG", crlfLines({"MARY JONES logged on"}));
    const ProgramRun check = checkOf(dir.path(), interpreter);

    const pid_t child = startProgram(dir.path(), interpreter);
    ASSERT_GT(child, 0);

    const std::string shell = awaitFile(dir.path() / "SHELL.PID");
    const std::string sleeper = awaitFile(dir.path() / "CHILD.PID");
    ::kill(child, signal);
    const ProgramRun run = endOf(child, dir.path());
    EXPECT_EQ(run.exitStatus, 128 + signal);
    expectCheckForesees(check, run, Foresight::onlyTheRunKnows);
    ASSERT_FALSE(shell.empty()) << "the interpreter wrote no SHELL.PID in 10 s";
    ASSERT_FALSE(sleeper.empty()) << "the interpreter wrote no CHILD.PID in 10 s";
    EXPECT_TRUE(endsSoon(std::stoi(shell))) << "the interpreter outlived the program";
    EXPECT_TRUE(endsSoon(std::stoi(sleeper))) << "the interpreter's child outlived the program";
    ::kill(-std::stoi(shell), SIGKILL);  // whatever a failure left running
  }
}

}  // namespace
}  // namespace kelvanir::testing
