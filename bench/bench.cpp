// The benchmark driver. Boards of 1,000 to 8,000 conferences, a board of one network of about
// 100,000 listed conferences (sorting off) and one large board are generated once (into a
// reusable folder) and then:
//   program/<board>       the built program as a child process, output to /dev/null, no COMSPEC
//                         (so its own interpreter sorts); wall time and peak resident memory
//   program_pty/<board>   the same under `script -qc`, standard output a pseudo-terminal, so
//                         the panel is drawn; script_overhead is `script -qc true` alone
//   baseline/<board>      a process that only reads the input bytes the run needs, once, and
//                         writes as many bytes as the run's outputs
//   floor/<board>         the same process doing also the file work the run must repeat: the
//                         open, read and close of USERS.SUP per supplement check, and a rename,
//                         a rewrite and a delete per sorted list; the target is read against it
//   phases/<board>        the phase operations that the driver calls, called in-process in the
//                         same order, each timed on its own (counters, in milliseconds)
//   supplement_checks/<board>  only the USERS.SUP opens, reads and closes of the scan
// Options besides Google Benchmark's: --boards=DIR (default: a folder in the system's
// temporary directory), --quick (the large and the one-network board only), --program=PATH (another
// build of the program, to compare; the phases are always those of this build).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/caller.h"
#include "bbsdata/supplement.h"
#include "board.h"
#include "config/configuration.h"
#include "console/silent_console.h"
#include "driver/panel.h"
#include "io/system_platform.h"
#include "lists/builtin_interpreter.h"
#include "lists/selection.h"
#include "lists/sorting.h"
#include "screen/display_screen.h"

namespace {

namespace fs = std::filesystem;
using kelvanir::bench::BoardShape;
using Clock = std::chrono::steady_clock;

struct Board {
  std::string name;
  BoardShape shape;
  fs::path directory;
};

struct ChildRun {
  double seconds = 0;
  long maxRssKiB = 0;
  int status = -1;
};

// Runs `argv` in `directory` with standard input from /dev/null, standard output to `output`,
// standard error to /dev/null, and only PATH (and a UTF-8 locale) in the environment, so no
// COMSPEC.
ChildRun runChild(const fs::path& directory, const std::vector<std::string>& argv,
                  const fs::path& output = "/dev/null") {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  char path[] = "PATH=/usr/bin:/bin";
  char lang[] = "LANG=C.UTF-8";
  char term[] = "TERM=xterm";
  char* env[] = {path, lang, term, nullptr};
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    const int null = ::open("/dev/null", O_RDWR);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(null, 0);
    ::dup2(out, 1);
    ::dup2(null, 2);
    ::execve(args[0], args.data(), env);
    ::_exit(127);
  }
  ChildRun run;
  struct rusage usage;
  ::wait4(pid, &run.status, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.maxRssKiB = usage.ru_maxrss;
  return run;
}

// Results kept for the summary of the targets: the mean wall time and the peak memory.
struct Result {
  double seconds = 0;     // mean
  double minSeconds = 0;  // the fastest run, the steadiest figure on a shared machine
  long maxRssKiB = 0;
  std::uintmax_t outputBytes = 0;  // standard output of the last run
};
std::map<std::string, Result>& results() {
  static std::map<std::string, Result> all;
  return all;
}

void measureChild(benchmark::State& state, const std::string& key, const fs::path& directory,
                  const std::vector<std::string>& argv, const fs::path& output = "/dev/null") {
  double total = 0;
  double fastest = 1e9;
  long peak = 0;
  for (auto _ : state) {
    const ChildRun run = runChild(directory, argv, output);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError(("child failed: " + argv[0]).c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
    total += run.seconds;
    fastest = std::min(fastest, run.seconds);
    peak = std::max(peak, run.maxRssKiB);
  }
  state.counters["maxrss_KiB"] = static_cast<double>(peak);
  state.counters["min_ms"] = fastest * 1e3;
  std::uintmax_t bytes = 0;
  if (output != "/dev/null") {
    bytes = fs::file_size(output);
    state.counters["output_bytes"] = static_cast<double>(bytes);
  }
  results()[key] = {total / static_cast<double>(state.iterations()), fastest, peak, bytes};
}

std::string& programPath() {
  static std::string path = KELVANIR_PROGRAM;
  return path;
}

std::vector<std::string> programArgs() { return {programPath()}; }

// What a run reads and writes, for the baseline: every input it reads whole, the caller's
// USERS.SUP record, and outputs of the sizes the program's last run left.
std::vector<std::string> baselineArgs(const Board& board) {
  const BoardShape& s = board.shape;
  const std::int64_t length = s.supplementLength();
  std::vector<std::string> args = {
      KELVANIR_BASELINE,   "r:KELVAN.CFG",
      "r:BBS/CALLERS.LOG", "p:BBS/USERS.DAT:0:" + std::to_string(256 * s.caller()),
      "r:BBS/MCONF.DAT",   "s:BBS/FAREA.DAT"};
  if (s.supplementPercent > 0) {
    args.push_back("p:BBS/USERS.SUP:" + std::to_string(length * (s.caller() - 1)) + ":" +
                   std::to_string(length));
  }
  for (std::int64_t k = 1; k <= s.networks; ++k) {
    const std::string list = std::to_string(k) + ".DAT";
    args.push_back("w:" + std::to_string(k) +
                   ".OUT:" + std::to_string(fs::file_size(board.directory / list)));
  }
  args.push_back("w:MSGALL.OUT:" + std::to_string(fs::file_size(board.directory / "MSGALL.BBS")));
  return args;
}

// What the floor adds: the supplement checks the run makes, and the sort commands' file work.
std::vector<std::string> floorArgs(const Board& board, std::int64_t supplementChecks) {
  const BoardShape& s = board.shape;
  std::vector<std::string> args = baselineArgs(board);
  if (supplementChecks > 0) {
    args.push_back(
        "c:BBS/USERS.SUP:" + std::to_string(s.supplementLength() * (s.caller() - 1) + 2) + ":" +
        std::to_string(supplementChecks));
  }
  if (s.sorting) {
    for (std::int64_t k = 1; k <= s.networks; ++k) {
      const std::string name = std::to_string(k);
      args.push_back("m:" + name + ".OUT:" + name + ".OBK");
    }
  }
  return args;
}

class InDirectory {
 public:
  explicit InDirectory(const fs::path& directory) : previous_(fs::current_path()) {
    fs::current_path(directory);
  }
  ~InDirectory() { fs::current_path(previous_); }

 private:
  fs::path previous_;
};

double since(Clock::time_point& mark) {
  const auto now = Clock::now();
  const double ms = std::chrono::duration<double, std::milli>(now - mark).count();
  mark = now;
  return ms;
}

// The phases of a run, called as the driver calls them, each timed.
void measurePhases(benchmark::State& state, const Board& board) {
  const InDirectory inside(board.directory);
  auto fileSystem = kelvanir::makeSystemFileSystem();
  kelvanir::FileSystem& fsys = *fileSystem;
  kelvanir::SilentConsole console([](std::string_view) {}, [](std::string_view) {});
  kelvanir::BuiltinInterpreter interpreter(fsys, [](std::string_view) {});
  std::map<std::string, double> totals;
  for (auto _ : state) {
    auto mark = Clock::now();
    kelvanir::showBanner(console);
    const kelvanir::Configuration configuration = kelvanir::loadConfiguration(fsys);
    totals["1_config_ms"] += since(mark);
    benchmark::DoNotOptimize(kelvanir::findCallerName(fsys, configuration.settings));
    const double logMs = since(mark);
    totals["2_caller_log_ms"] += logMs;
    const kelvanir::Caller caller = kelvanir::identifyCaller(fsys, configuration.settings, false);
    totals["3_user_scan_ms"] += since(mark) - logMs;  // identifyCaller reads the log again
    const auto lists = kelvanir::selectConferences(
        fsys, configuration, caller, [&console](int step) { kelvanir::markStep(console, step); });
    totals["4_selection_ms"] += since(mark);
    const std::int64_t pageTotal = kelvanir::countDisplayPages(lists.entryCount);
    kelvanir::sortNetworkLists(interpreter, fsys, configuration.settings.sortFlag, lists.content);
    totals["5_sorting_ms"] += since(mark);
    kelvanir::markStep(console, 4);
    kelvanir::writeDisplayScreen(fsys, configuration, pageTotal);
    kelvanir::finishPanel(console);
    totals["6_screen_ms"] += since(mark);
  }
  for (const auto& [name, total] : totals) {
    state.counters[name] = total / static_cast<double>(state.iterations());
  }
}

// Only the supplement checks of the scan: one open, read and close of USERS.SUP per
// conference that asks for it, as the scan does them.
void measureSupplementChecks(benchmark::State& state, const Board& board) {
  const InDirectory inside(board.directory);
  auto fileSystem = kelvanir::makeSystemFileSystem();
  kelvanir::SupplementLayout layout{board.shape.conferences, board.shape.fileAreas};
  const std::int64_t checks = board.shape.conferences * board.shape.supplementPercent / 100;
  for (auto _ : state) {
    for (std::int64_t c = 1; c <= checks; ++c) {
      benchmark::DoNotOptimize(
          kelvanir::readAccessFlag(*fileSystem, "BBS\\", layout, board.shape.caller(), c));
    }
  }
  state.counters["checks"] = static_cast<double>(checks);
}

// The system file system, counting the opens of the files of one name.
class CountingFileSystem final : public kelvanir::FileSystem {
 public:
  CountingFileSystem(kelvanir::FileSystem& inner, std::string_view name)
      : inner_(inner), name_(name) {}
  kelvanir::IoResult<std::unique_ptr<kelvanir::File>> open(std::string_view path,
                                                           kelvanir::OpenWay way) override {
    if (path.ends_with(name_)) ++opens_;
    return inner_.open(path, way);
  }
  std::optional<std::uint64_t> fileSize(std::string_view path) override {
    return inner_.fileSize(path);
  }
  kelvanir::Failure rename(std::string_view from, std::string_view to) override {
    return inner_.rename(from, to);
  }
  kelvanir::Failure remove(std::string_view path) override { return inner_.remove(path); }
  void protectInput(std::string_view path) override { inner_.protectInput(path); }
  void claimOwnName(std::string_view path) override { inner_.claimOwnName(path); }
  void armBackupRestore(std::string_view list, std::string_view backup) override {
    inner_.armBackupRestore(list, backup);
  }
  kelvanir::EntryFacts describe(std::string_view path) override { return inner_.describe(path); }
  kelvanir::OpenOutlook predictOpen(std::string_view path, kelvanir::OpenWay way) override {
    return inner_.predictOpen(path, way);
  }
  std::int64_t opens() const { return opens_; }

 private:
  kelvanir::FileSystem& inner_;
  std::string name_;
  std::int64_t opens_ = 0;
};

// How many supplement checks a run of the board makes: the scan itself, counting its opens
// of USERS.SUP. It writes the list files as a run does.
std::int64_t countSupplementChecks(const Board& board) {
  const InDirectory inside(board.directory);
  auto system = kelvanir::makeSystemFileSystem();
  CountingFileSystem counting(*system, "USERS.SUP");
  const kelvanir::Configuration configuration = kelvanir::loadConfiguration(counting);
  const kelvanir::Caller caller = kelvanir::identifyCaller(counting, configuration.settings, false);
  kelvanir::selectConferences(counting, configuration, caller, [](int) {});
  return counting.opens();
}

std::string programOnPty() { return programPath(); }

void printSummary(const std::vector<Board>& boards) {
  auto& r = results();
  const auto ms = [&r](const std::string& key, bool fastest) {
    const auto found = r.find(key);
    if (found == r.end()) return -1.0;
    return (fastest ? found->second.minSeconds : found->second.seconds) * 1e3;
  };
  std::printf(
      "\nSummary: wall time per run in ms, mean and fastest; the program's ratio to the floor of "
      "the work a run must do; peak resident memory\n");
  std::printf("%-8s %9s %9s %9s %9s %9s %9s %7s %7s %10s\n", "board", "program", "(fastest)",
              "baseline", "(fastest)", "floor", "(fastest)", "ratio", "(fast.)", "maxrss KiB");
  for (const Board& board : boards) {
    const std::string p = "program/" + board.name;
    const std::string b = "baseline/" + board.name;
    const std::string f = "floor/" + board.name;
    if (!r.count(p) || !r.count(b) || !r.count(f)) continue;
    std::printf("%-8s %9.2f %9.2f %9.2f %9.2f %9.2f %9.2f %7.2f %7.2f %10ld\n", board.name.c_str(),
                ms(p, false), ms(p, true), ms(b, false), ms(b, true), ms(f, false), ms(f, true),
                ms(p, false) / ms(f, false), ms(p, true) / ms(f, true), r[p].maxRssKiB);
  }
  if (r.count("program/1000") && r.count("program/8000")) {
    std::printf("time at 8000 / time at 1000: %.2f, fastest runs %.2f (target at most 10)\n",
                ms("program/8000", false) / ms("program/1000", false),
                ms("program/8000", true) / ms("program/1000", true));
  }
  if (r.count("program/large") && r.count("floor/large")) {
    std::printf(
        "large board / floor: %.2f, fastest runs %.2f (target at most 1.5); peak memory %.2f "
        "MiB (target at most 4)\n",
        ms("program/large", false) / ms("floor/large", false),
        ms("program/large", true) / ms("floor/large", true),
        static_cast<double>(r["program/large"].maxRssKiB) / 1024.0);
  }
  if (r.count("program/huge")) {
    std::printf(
        "one network of about 100,000 entries, sorting off: peak memory %.2f MiB (target "
        "at most 4)\n",
        static_cast<double>(r["program/huge"].maxRssKiB) / 1024.0);
  }
  if (r.count("program_pty/large") && r.count("script_overhead") && r.count("program/large")) {
    std::printf(
        "panel on a pseudo-terminal, large board: %.2f ms more than redirected, fastest runs %.2f "
        "(script itself %.2f ms)\n",
        ms("program_pty/large", false) - ms("script_overhead", false) - ms("program/large", false),
        ms("program_pty/large", true) - ms("script_overhead", true) - ms("program/large", true),
        ms("script_overhead", false));
    std::printf(
        "  on the pseudo-terminal / redirected: %.2f, fastest runs %.2f (target at most 1.3); "
        "%ju bytes to the terminal (target at most 300,000)\n",
        (ms("program_pty/large", false) - ms("script_overhead", false)) /
            ms("program/large", false),
        (ms("program_pty/large", true) - ms("script_overhead", true)) / ms("program/large", true),
        r["program_pty/large"].outputBytes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  fs::path boardRoot = fs::temp_directory_path() / "kelvanir-bench-boards";
  bool quick = false;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--boards=")) {
      boardRoot = std::string(arg.substr(9));
    } else if (arg.starts_with("--program=")) {
      programPath() = std::string(arg.substr(10));
    } else if (arg == "--quick") {
      quick = true;
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());

  std::vector<Board> boards;
  if (!quick) {
    for (const std::int64_t conferences : {1000, 2000, 4000, 8000}) {
      BoardShape shape;
      shape.conferences = conferences;
      boards.push_back(
          {std::to_string(conferences), shape, boardRoot / std::to_string(conferences)});
    }
  }
  const BoardShape large{.conferences = 3000,
                         .networks = 20,
                         .users = 50000,
                         .logLines = 200000,
                         .supplementPercent = 100,
                         .fileAreas = 100,
                         .sorting = true};
  // One network of about 100,000 listed conferences, sorting off: the display screen's memory.
  const BoardShape huge{.conferences = 110000,
                        .networks = 1,
                        .users = 100,
                        .logLines = 1000,
                        .supplementPercent = 0,
                        .sorting = false};
  boards.push_back({"huge", huge, boardRoot / "huge"});
  boards.push_back({"large", large, boardRoot / "large"});

  std::map<std::string, std::int64_t> supplementChecks;
  for (Board& board : boards) {
    kelvanir::bench::ensureBoard(board.directory, board.shape);
    board.directory = fs::absolute(board.directory);
    supplementChecks[board.name] = countSupplementChecks(board);
    // One run first, so that the baseline knows the sizes of the outputs.
    const ChildRun first = runChild(board.directory, programArgs());
    if (!WIFEXITED(first.status) || WEXITSTATUS(first.status) != 0) {
      std::fprintf(stderr, "the program failed on board %s\n", board.name.c_str());
      return 1;
    }
  }

  for (const Board& board : boards) {
    const std::string key = "program/" + board.name;
    benchmark::RegisterBenchmark(key.c_str(),
                                 [key, board](benchmark::State& state) {
                                   measureChild(state, key, board.directory, programArgs());
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const std::string baseKey = "baseline/" + board.name;
    const auto args = baselineArgs(board);
    benchmark::RegisterBenchmark(baseKey.c_str(),
                                 [baseKey, board, args](benchmark::State& state) {
                                   measureChild(state, baseKey, board.directory, args);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    const std::string floorKey = "floor/" + board.name;
    const auto floor = floorArgs(board, supplementChecks[board.name]);
    benchmark::RegisterBenchmark(floorKey.c_str(),
                                 [floorKey, board, floor](benchmark::State& state) {
                                   measureChild(state, floorKey, board.directory, floor);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("phases/" + board.name).c_str(), [board](
                                                                       benchmark::State& state) {
      measurePhases(state, board);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        ("supplement_checks/" + board.name).c_str(),
        [board](benchmark::State& state) { measureSupplementChecks(state, board); })
        ->Unit(benchmark::kMillisecond);
  }
  const Board& largeBoard = boards.back();
  const std::string ptyKey = "program_pty/" + largeBoard.name;
  benchmark::RegisterBenchmark(ptyKey.c_str(),
                               [ptyKey, largeBoard, boardRoot](benchmark::State& state) {
                                 // What `script` copies to its standard output is every byte
                                 // the program sent to the terminal.
                                 measureChild(
                                     state, ptyKey, largeBoard.directory,
                                     {"/usr/bin/script", "-qec", programOnPty(), "/dev/null"},
                                     boardRoot / "terminal.out");
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("script_overhead",
                               [largeBoard](benchmark::State& state) {
                                 measureChild(
                                     state, "script_overhead", largeBoard.directory,
                                     {"/usr/bin/script", "-qec", "/bin/true", "/dev/null"});
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary(boards);
  return 0;
}
