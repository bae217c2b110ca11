// The benchmark driver. Boards of 1,000 to 8,000 conferences, a board of one network of about
// 100,000 listed conferences (sorting off) and one large board are generated once (into a
// reusable folder) and then:
//   program/<board>       the built program as a child process, output to /dev/null, no COMSPEC
//                         (so its own interpreter sorts); wall time and peak resident memory
//   panel/<board>/redirected  the program as above, its user and system time beside the wall
//   panel/<board>/terminal    the same with a pseudo-terminal as its standard streams (the
//                         driver drains the other side), so the panel is drawn
//   panel/<board>/replay      a program that only writes the run's own terminal writes again,
//                         one write(2) each, to a pseudo-terminal; the writes are recorded
//                         once with strace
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
// build of the program, to compare; the phases are always those of this build),
// --side-by-side=ROUNDS (only the large board's program, floor, baseline and check, in turn,
// ROUNDS rounds, then their fastest and median times and the ratios; no Google Benchmark run).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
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
  double userSeconds = 0;  // the child's own processor time, from its rusage
  double systemSeconds = 0;
  long maxRssKiB = 0;
  int status = -1;
  std::uintmax_t terminalBytes = 0;  // what the child sent to its pseudo-terminal
};

double toSeconds(const timeval& time) {
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6;
}

void takeUsage(ChildRun& run, const struct rusage& usage) {
  run.userSeconds = toSeconds(usage.ru_utime);
  run.systemSeconds = toSeconds(usage.ru_stime);
  run.maxRssKiB = usage.ru_maxrss;
}

char** childEnvironment() {
  static char path[] = "PATH=/usr/bin:/bin";
  static char lang[] = "LANG=C.UTF-8";
  static char term[] = "TERM=xterm";
  static char* env[] = {path, lang, term, nullptr};
  return env;
}

// `argv` as execve(2) takes it, ended with a null pointer; valid while `argv` is.
std::vector<char*> execArguments(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  return args;
}

// Runs `argv` in `directory` with standard input from /dev/null, standard output to `output`,
// standard error to /dev/null, and only PATH (and a UTF-8 locale) in the environment, so no
// COMSPEC.
ChildRun runChild(const fs::path& directory, const std::vector<std::string>& argv,
                  const fs::path& output = "/dev/null") {
  std::vector<char*> args = execArguments(argv);
  char** env = childEnvironment();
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
  takeUsage(run, usage);
  return run;
}

// Runs `argv` in `directory` with a new pseudo-terminal of 80 x 25 as its controlling terminal
// and standard streams, and the environment of runChild. The driver reads everything the child
// sends until the child has ended, as a terminal emulator would, and counts it.
ChildRun runOnTerminal(const fs::path& directory, const std::vector<std::string>& argv) {
  std::vector<char*> args = execArguments(argv);
  char** env = childEnvironment();
  int master = -1;
  int slave = -1;
  struct winsize size {};
  size.ws_row = 25;
  size.ws_col = 80;
  ChildRun run;
  if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0) return run;
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(master);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(slave, fd);
    if (slave > 2) ::close(slave);
    ::execve(args[0], args.data(), env);
    ::_exit(127);
  }
  ::close(slave);
  std::vector<char> buffer(64 * 1024);
  for (;;) {  // read(2) fails with EIO once the last holder of the terminal has closed it
    const ssize_t n = ::read(master, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    run.terminalBytes += static_cast<std::uintmax_t>(n);
  }
  struct rusage usage;
  ::wait4(pid, &run.status, 0, &usage);
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  ::close(master);
  takeUsage(run, usage);
  return run;
}

// The terminal writes of one run of the program on a pseudo-terminal, recorded with strace
// (`-xx`: every byte as \xHH) and kept in `writes` as the replay program reads them: a 4-byte
// little-endian length and the bytes, per write(2) to standard output. Gives the number of
// writes, or nothing when strace is missing or the recording failed.
std::optional<std::int64_t> recordTerminalWrites(const fs::path& directory, const fs::path& trace,
                                                 const fs::path& writes,
                                                 const std::string& program) {
  if (!fs::exists("/usr/bin/strace")) return std::nullopt;
  const ChildRun run =
      runOnTerminal(directory, {"/usr/bin/strace", "-qq", "-e", "trace=write", "-e", "signal=none",
                                "-xx", "-s", "1000000", "-o", trace.string(), program});
  if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) return std::nullopt;
  std::ifstream in(trace);
  std::ofstream out(writes, std::ios::binary | std::ios::trunc);
  std::int64_t count = 0;
  const auto hexValue = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (std::string line; std::getline(in, line);) {
    constexpr std::string_view kStart = "write(1, \"";
    if (!line.starts_with(kStart)) continue;
    const std::size_t close = line.find('"', kStart.size());
    const std::size_t equals = line.rfind(" = ");
    if (close == std::string::npos || equals == std::string::npos) return std::nullopt;
    std::string bytes;
    for (std::size_t at = kStart.size(); at + 4 <= close; at += 4) {
      bytes.push_back(static_cast<char>(hexValue(line[at + 2]) * 16 + hexValue(line[at + 3])));
    }
    const long written = std::strtol(line.c_str() + equals + 3, nullptr, 10);
    if (written <= 0) continue;  // a failed write sent nothing
    bytes.resize(std::min(bytes.size(), static_cast<std::size_t>(written)));
    const auto length = static_cast<std::uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) out.put(static_cast<char>((length >> (8 * i)) & 0xFF));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ++count;
  }
  return count;
}

// Results kept for the summary of the targets: the mean wall time and the peak memory.
struct Result {
  double seconds = 0;     // mean
  double minSeconds = 0;  // the fastest run, the steadiest figure on a shared machine
  long maxRssKiB = 0;
  std::uintmax_t terminalBytes = 0;  // what the last run sent to its terminal
  double userSeconds = 0;            // means
  double systemSeconds = 0;
};
std::map<std::string, Result>& results() {
  static std::map<std::string, Result> all;
  return all;
}

// Times `start` (one run of a child) per iteration; records the mean and fastest wall time, the
// child's mean user and system time, its peak memory and, from the last run, the bytes it sent
// to a terminal.
void measureRuns(benchmark::State& state, const std::string& key, const std::string& name,
                 const std::function<ChildRun()>& start) {
  double total = 0;
  double fastest = 1e9;
  double user = 0;
  double system = 0;
  long peak = 0;
  std::uintmax_t terminalBytes = 0;
  for (auto _ : state) {
    const ChildRun run = start();
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError(("child failed: " + name).c_str());
      return;
    }
    state.SetIterationTime(run.seconds);
    total += run.seconds;
    fastest = std::min(fastest, run.seconds);
    user += run.userSeconds;
    system += run.systemSeconds;
    peak = std::max(peak, run.maxRssKiB);
    terminalBytes = run.terminalBytes;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["maxrss_KiB"] = static_cast<double>(peak);
  state.counters["min_ms"] = fastest * 1e3;
  state.counters["user_ms"] = user / runs * 1e3;
  state.counters["sys_ms"] = system / runs * 1e3;
  if (terminalBytes > 0) state.counters["terminal_bytes"] = static_cast<double>(terminalBytes);
  results()[key] = {total / runs, fastest, peak, terminalBytes, user / runs, system / runs};
}

void measureChild(benchmark::State& state, const std::string& key, const fs::path& directory,
                  const std::vector<std::string>& argv) {
  measureRuns(state, key, argv[0], [&] { return runChild(directory, argv); });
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
    kelvanir::ConfigurationFacts configurationFacts;
    const kelvanir::Configuration configuration =
        kelvanir::loadConfiguration(fsys, configurationFacts);
    totals["1_config_ms"] += since(mark);
    kelvanir::CallerFacts logFacts;
    benchmark::DoNotOptimize(kelvanir::findCallerName(fsys, configuration.settings, logFacts));
    const double logMs = since(mark);
    totals["2_caller_log_ms"] += logMs;
    kelvanir::CallerFacts callerFacts;
    const kelvanir::Caller caller =
        kelvanir::identifyCaller(fsys, configuration.settings, false, callerFacts);
    totals["3_user_scan_ms"] += since(mark) - logMs;  // identifyCaller reads the log again
    const auto lists = kelvanir::selectConferences(
        fsys, configuration, caller, [&console](int step) { kelvanir::markStep(console, step); },
        kelvanir::SelectionObserver());
    totals["4_selection_ms"] += since(mark);
    const std::int64_t pageTotal = kelvanir::countDisplayPages(lists.entryCount());
    kelvanir::sortNetworkLists(interpreter, fsys, configuration.settings.sortFlag, lists.content,
                               [](const kelvanir::SkippedSort&) {});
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
    kelvanir::SupplementFile supplement(*fileSystem, "BBS\\", layout);
    for (std::int64_t c = 1; c <= checks; ++c) {
      benchmark::DoNotOptimize(supplement.readAccessFlag(board.shape.caller(), c));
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
  kelvanir::ConfigurationFacts configurationFacts;
  const kelvanir::Configuration configuration =
      kelvanir::loadConfiguration(counting, configurationFacts);
  kelvanir::CallerFacts callerFacts;
  const kelvanir::Caller caller =
      kelvanir::identifyCaller(counting, configuration.settings, false, callerFacts);
  kelvanir::selectConferences(
      counting, configuration, caller, [](int) {}, kelvanir::SelectionObserver());
  return counting.opens();
}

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
        "large board / floor: %.2f, fastest runs %.2f (target at most 1.25, read from "
        "--side-by-side); peak memory %.2f "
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
  const std::string panel = "panel/large/";
  if (r.count(panel + "redirected") && r.count(panel + "terminal") && r.count(panel + "replay")) {
    std::printf(
        "panel, large board: wall time per run in ms, mean and fastest; the child's user and "
        "system time, means\n");
    for (const char* way : {"redirected", "terminal", "replay"}) {
      const Result& result = r[panel + way];
      std::printf("  %-10s %9.2f %9.2f   user %7.2f   system %7.2f\n", way, ms(panel + way, false),
                  ms(panel + way, true), result.userSeconds * 1e3, result.systemSeconds * 1e3);
    }
    std::printf(
        "  terminal less redirected: %.2f ms, fastest runs %.2f; the replay of its %ju bytes "
        "alone: %.2f, fastest %.2f\n",
        ms(panel + "terminal", false) - ms(panel + "redirected", false),
        ms(panel + "terminal", true) - ms(panel + "redirected", true),
        r[panel + "terminal"].terminalBytes, ms(panel + "replay", false),
        ms(panel + "replay", true));
  }
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The fastest, the median and the median of the rounds' own ratios of `times` to `against`,
// taken in the same rounds.
struct Ratios {
  double fastest = 0;
  double median = 0;
  double ofRounds = 0;
};

Ratios ratiosOf(const std::vector<double>& times, const std::vector<double>& against) {
  std::vector<double> rounds;
  for (std::size_t i = 0; i < times.size(); ++i) rounds.push_back(times[i] / against[i]);
  return {*std::min_element(times.begin(), times.end()) /
              *std::min_element(against.begin(), against.end()),
          medianOf(times) / medianOf(against), medianOf(rounds)};
}

// One line of ratios of a contender against another, with its target and its peak memory.
void printRatios(const char* label, const Ratios& ratios, const char* target, long maxRssKiB,
                 const char* memoryTarget) {
  std::printf(
      "%s: fastest %.3f, median %.3f, median of the rounds' ratios %.3f (target at most %s); "
      "peak memory %.2f MiB%s\n",
      label, ratios.fastest, ratios.median, ratios.ofRounds, target,
      static_cast<double>(maxRssKiB) / 1024.0, memoryTarget);
}

// The program, its configuration check, the floor and the bare baseline on one board, side by
// side: after one run of each to warm the caches, `rounds` rounds of one run of each, the order
// turning every round, so that the drift of a shared machine's speed falls on all alike. Prints
// the fastest and the median wall time of each, the program's ratios to the floor and the
// check's to the program (fastest to fastest, median to median, and the median of the rounds'
// own ratios) and their peak memory.
int compareSideBySide(const Board& board, std::int64_t supplementChecks, int rounds) {
  struct Contender {
    const char* name;
    std::vector<std::string> argv;
    std::vector<double> ms;
    long maxRssKiB = 0;
  };
  std::vector<std::string> check = programArgs();
  check.push_back("--check");
  std::vector<Contender> contenders = {{"program", programArgs(), {}},
                                       {"floor", floorArgs(board, supplementChecks), {}},
                                       {"baseline", baselineArgs(board), {}},
                                       {"check", check, {}}};
  for (int round = -1; round < rounds; ++round) {
    for (std::size_t i = 0; i < contenders.size(); ++i) {
      Contender& contender =
          contenders[(i + static_cast<std::size_t>(round + 1)) % contenders.size()];
      const ChildRun run = runChild(board.directory, contender.argv);
      if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        std::fprintf(stderr, "%s failed on board %s\n", contender.name, board.name.c_str());
        return 1;
      }
      if (round < 0) continue;
      contender.ms.push_back(run.seconds * 1e3);
      contender.maxRssKiB = std::max(contender.maxRssKiB, run.maxRssKiB);
    }
  }
  std::printf("Board %s side by side, %d rounds (supplement checks: %jd); wall time in ms\n",
              board.name.c_str(), rounds, static_cast<std::intmax_t>(supplementChecks));
  std::printf("%-9s %9s %9s %11s\n", "", "fastest", "median", "maxrss KiB");
  for (const Contender& c : contenders) {
    std::printf("%-9s %9.2f %9.2f %11ld\n", c.name, *std::min_element(c.ms.begin(), c.ms.end()),
                medianOf(c.ms), c.maxRssKiB);
  }
  printRatios("program / floor", ratiosOf(contenders[0].ms, contenders[1].ms), "1.25",
              contenders[0].maxRssKiB, " (target at most 4)");
  printRatios("check / program", ratiosOf(contenders[3].ms, contenders[0].ms), "1.15",
              contenders[3].maxRssKiB, "");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path boardRoot = fs::temp_directory_path() / "kelvanir-bench-boards";
  bool quick = false;
  int sideBySideRounds = 0;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.starts_with("--boards=")) {
      boardRoot = std::string(arg.substr(9));
    } else if (arg.starts_with("--program=")) {
      programPath() = std::string(arg.substr(10));
    } else if (arg == "--quick") {
      quick = true;
    } else if (arg.starts_with("--side-by-side=")) {
      sideBySideRounds = std::atoi(argv[i] + 15);
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::Initialize(&restCount, rest.data());

  std::vector<Board> boards;
  if (!quick && sideBySideRounds == 0) {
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
  if (sideBySideRounds == 0) boards.push_back({"huge", huge, boardRoot / "huge"});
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

  if (sideBySideRounds > 0) {
    return compareSideBySide(boards.back(), supplementChecks["large"], sideBySideRounds);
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
  // The panel: the large board's run redirected, on a pseudo-terminal, and its terminal writes
  // replayed by a program that does nothing else.
  const Board& largeBoard = boards.back();
  const std::string panel = "panel/" + largeBoard.name + "/";
  const fs::path writes = boardRoot / "terminal.writes";
  const auto recorded = recordTerminalWrites(largeBoard.directory, boardRoot / "terminal.trace",
                                             writes, programPath());
  if (!recorded) std::fprintf(stderr, "strace missing or failed: no replay of the panel\n");
  const std::vector<std::string> program = programArgs();
  benchmark::RegisterBenchmark((panel + "redirected").c_str(),
                               [panel, largeBoard, program](benchmark::State& state) {
                                 measureChild(state, panel + "redirected", largeBoard.directory,
                                              program);
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark((panel + "terminal").c_str(),
                               [panel, largeBoard, program](benchmark::State& state) {
                                 measureRuns(state, panel + "terminal", program[0], [&] {
                                   return runOnTerminal(largeBoard.directory, program);
                                 });
                               })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  if (recorded) {
    const std::vector<std::string> replay = {KELVANIR_REPLAY, writes.string()};
    const std::int64_t count = *recorded;
    benchmark::RegisterBenchmark((panel + "replay").c_str(),
                                 [panel, largeBoard, replay, count](benchmark::State& state) {
                                   measureRuns(state, panel + "replay", replay[0], [&] {
                                     return runOnTerminal(largeBoard.directory, replay);
                                   });
                                   state.counters["writes"] = static_cast<double>(count);
                                 })
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printSummary(boards);
  return 0;
}
