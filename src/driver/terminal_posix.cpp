// The POSIX terminal: standard output written with write(2), and the key prompt read in
// non-canonical, no-echo mode, restored on every way out, signals included.
#include <fcntl.h>
#include <langinfo.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

#include "driver/ansi_console.h"
#include "driver/silent_console.h"
#include "driver/terminal.h"

namespace kelvanir {
namespace {

void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to report to
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The modes to put back if a signal ends the process while the key prompt waits.
struct termios savedModes;
volatile sig_atomic_t modesSaved = 0;

void restoreModesAndDie(int signal) {
  if (modesSaved) ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

class RawKeyMode {
 public:
  RawKeyMode() {
    if (::tcgetattr(STDIN_FILENO, &savedModes) != 0) return;
    modesSaved = 1;
    for (const int s : {SIGHUP, SIGTERM, SIGQUIT}) ::signal(s, restoreModesAndDie);
    struct termios raw = savedModes;
    raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~RawKeyMode() {
    if (!modesSaved) return;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    modesSaved = 0;
  }
  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;
};

class PosixTerminal final : public Terminal {
 public:
  void write(std::string_view bytes) override { writeAll(STDOUT_FILENO, bytes); }
  bool inputIsTerminal() override { return ::isatty(STDIN_FILENO) == 1; }
  void waitForKey() override {
    RawKeyMode mode;
    ::usleep(250'000);
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    char key;
    while (::read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
  }
};

// The locale's character set, as prepareProcess took it from the environment.
bool localeUsesUtf8() {
  const char* codeset = ::nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

// A standard stream that is closed is opened on /dev/null, so that no file the program opens
// later takes its number and receives the report; and a closed pipe on standard output makes
// writes fail instead of ending the process with SIGPIPE, so the run still ends with status 0.
// The character set of the terminal comes from the environment's locale.
void prepareProcess() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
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

void writeOutputText(std::string_view text) { writeAll(STDOUT_FILENO, text); }

bool outputUsesUtf8() { return localeUsesUtf8(); }

}  // namespace kelvanir
