// The POSIX terminal: standard output written with write(2), the key prompt read in
// non-canonical, no-echo mode, and the one place that gives the terminal back (attributes,
// cursor, modes) when a signal ends or stops the program, at any moment.
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "console/ansi_console.h"
#include "console/silent_console.h"
#include "console/terminal.h"
#include "io/backup_restore.h"
#include "io/command_runner.h"

namespace kelvanir {
namespace {

// Only write(2): safe in a signal handler too. False when not every byte was written.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;  // nowhere left to report to
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// What a signal puts back, kept ready in advance: a handler may only write(2) the bytes and
// tcsetattr the modes. The console prepares the bytes in the buffer not in force and then
// switches, so a handler always finds a complete set.
struct PreparedBytes {
  char bytes[64];
  std::size_t size = 0;
};
PreparedBytes restoreBytes[2];
std::atomic<int> restoreInForce{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The key prompt's modes: those to put back, and those to take again after a stop.
struct termios savedModes;
struct termios keyModes;
volatile sig_atomic_t keyModesTaken = 0;
volatile sig_atomic_t screenDisturbed = 0;

// Signals whose default action ends the program (the faults a program raises itself are left
// to their default, and to a sanitizer's report).
constexpr int kEndingSignals[] = {
    SIGHUP,  SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

// The one place that gives the terminal back: the attributes and the cursor as the console
// prepared them, and the modes the key prompt changed.
void restoreTerminal() {
  const PreparedBytes& prepared = restoreBytes[restoreInForce.load(std::memory_order_acquire)];
  writeAll(STDOUT_FILENO, std::string_view(prepared.bytes, prepared.size));
  if (keyModesTaken) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
}

// Raises `signal` again with its default action, which ends (or stops) the process now.
void raiseByDefault(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  ::sigemptyset(&byDefault.sa_mask);
  ::sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
}

void endBySignal(int signal) {
  endRunningCommand();   // an interpreter that sorts ends with the program, and is gone
  restoreArmedBackup();  // so nothing of it writes the list after its backup is back
  restoreTerminal();
  raiseByDefault(signal);
}

void takeKeyModesAgain(int) {
  const int saved = errno;
  if (keyModesTaken) ::tcsetattr(STDIN_FILENO, TCSANOW, &keyModes);
  screenDisturbed = 1;  // the shell, or anything, may have written meanwhile
  errno = saved;
}

// Every handled signal is blocked while a handler runs, so that two never interleave.
void installHandler(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  ::sigemptyset(&action.sa_mask);
  for (const int other : kEndingSignals) ::sigaddset(&action.sa_mask, other);
  ::sigaddset(&action.sa_mask, SIGTSTP);
  ::sigaddset(&action.sa_mask, SIGCONT);
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

void stopBySignal(int signal) {
  const int saved = errno;
  restoreTerminal();
  raiseByDefault(signal);  // stops here until continued
  installHandler(signal, stopBySignal);
  takeKeyModesAgain(SIGCONT);
  errno = saved;
}

// A signal that was ignored when the program started (as for a background job, or under
// nohup) stays ignored.
void handleUnlessIgnored(int signal, void (*handler)(int)) {
  struct sigaction current {};
  if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) return;
  installHandler(signal, handler);
}

void installSignalHandlers() {
  for (const int signal : kEndingSignals) handleUnlessIgnored(signal, endBySignal);
  handleUnlessIgnored(SIGTSTP, stopBySignal);
  installHandler(SIGCONT, takeKeyModesAgain);
}

// Changes to the key prompt's modes happen with the handlers held off, so that none of them
// sees the modes half changed.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t all;
    ::sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &previous_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

class RawKeyMode {
 public:
  RawKeyMode() {
    const SignalsHeld held;
    if (::tcgetattr(STDIN_FILENO, &savedModes) != 0) return;
    keyModes = savedModes;
    keyModes.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    keyModes.c_cc[VMIN] = 1;
    keyModes.c_cc[VTIME] = 0;
    keyModesTaken = 1;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &keyModes);
  }
  ~RawKeyMode() {
    const SignalsHeld held;
    if (!keyModesTaken) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    keyModesTaken = 0;
  }
  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;
};

class PosixTerminal final : public Terminal {
 public:
  void write(std::string_view bytes) override { writeAll(STDOUT_FILENO, bytes); }
  void writeErrorLine(std::string_view line) override { kelvanir::writeErrorLine(line); }
  bool inputIsTerminal() override { return ::isatty(STDIN_FILENO) == 1; }
  void waitForKey() override {
    RawKeyMode mode;
    ::usleep(250'000);
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    char key;
    while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
  }
  void setRestoreBytes(std::string_view bytes) override {
    const int next = 1 - restoreInForce.load(std::memory_order_relaxed);
    PreparedBytes& prepared = restoreBytes[next];
    prepared.size = std::min(bytes.size(), sizeof prepared.bytes);
    std::memcpy(prepared.bytes, bytes.data(), prepared.size);
    restoreInForce.store(next, std::memory_order_release);
  }
  bool screenWasDisturbed() override {
    if (!screenDisturbed) return false;
    screenDisturbed = 0;
    return true;
  }
};

// Standard output was closed at the start, before it was opened on /dev/null.
bool outputWasClosed = false;

// The locale's character set, as prepareProcess took it from the environment.
bool localeUsesUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

bool standardOutputWasClosed() { return outputWasClosed; }

// A standard stream that is closed is opened on /dev/null, so that no file the program opens
// later takes its number and receives the report; and a closed pipe on standard output makes
// writes fail instead of ending the process with SIGPIPE, so the run still ends with status 0.
// Every ending signal first gives the terminal back. The character set of the terminal comes
// from the environment's locale.
void prepareProcess() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      if (fd == STDOUT_FILENO) outputWasClosed = true;
      const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::dup2(opened, fd);
        ::close(opened);
      }
    }
  }
  ::signal(SIGPIPE, SIG_IGN);
  // A file-size limit (ulimit -f) then makes a write fail, reported as "Disk full", instead of
  // ending the process without a word.
  ::signal(SIGXFSZ, SIG_IGN);
  installSignalHandlers();
  std::setlocale(LC_CTYPE, "");
}

std::unique_ptr<Console> makeSystemConsole() {
  if (::isatty(STDOUT_FILENO) == 1) {
    return std::make_unique<AnsiConsole>(std::make_unique<PosixTerminal>(), localeUsesUtf8());
  }
  return std::make_unique<SilentConsole>(std::make_unique<PosixTerminal>());
}

// Two writes rather than one line composed: a message may say that memory ran out.
void writeErrorLine(std::string_view message) {
  writeAll(STDERR_FILENO, message);
  writeAll(STDERR_FILENO, "\n");
}

bool writeOutputText(std::string_view text) { return writeAll(STDOUT_FILENO, text); }

bool writeOutputBytes(std::string_view bytes) { return writeAll(STDOUT_FILENO, bytes); }

// The locale is the process's, whatever each stream is.
OutputCharset standardOutputCharset() {
  return localeUsesUtf8() ? OutputCharset::utf8 : OutputCharset::other;
}

OutputCharset standardErrorCharset() { return standardOutputCharset(); }

bool standardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

bool argumentsUseUtf8() { return localeUsesUtf8(); }

}  // namespace kelvanir
