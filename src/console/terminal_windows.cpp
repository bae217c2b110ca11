// The Windows console: the banner and panel drawn through the console API (cursor positions
// and text attributes, which every Windows console shows; escape sequences are not rendered
// everywhere), standard output written as raw bytes, and the key prompt read from the console
// input without echo. The console's starting attributes are put back on every way out.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/console_screen.h"
#include "console/control_event_windows.h"
#include "console/silent_console.h"
#include "console/terminal.h"
#include "io/backup_restore.h"
#include "io/command_runner.h"

namespace kelvanir {
namespace {

constexpr DWORD kKeyPromptPause = 250;  // milliseconds before pending keys are discarded

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

// False when not every byte was written.
bool writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), piece, &written, nullptr) || written == 0) {
      return false;  // nowhere left to report to
    }
    bytes.remove_prefix(written);
  }
  return true;
}

// Keys that alone give no keystroke, as on DOS: the prompt waits on for a real key.
bool isModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
      return true;
    default:
      return false;
  }
}

// Rows count from the top of the window, as on a DOS screen, also after output of the command
// interpreter has scrolled the buffer.
SHORT windowTop(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return ::GetConsoleScreenBufferInfo(output, &info) ? info.srWindow.Top : 0;
}

void moveConsoleCursor(HANDLE output, int row, int column) {
  ::SetConsoleCursorPosition(output, COORD{static_cast<SHORT>(column - 1),
                                           static_cast<SHORT>(windowTop(output) + row - 1)});
}

// The one place that gives the console back, at the end of a run and from the console control
// handler: the starting attributes, and the cursor at `endingRow` (as ConsoleScreen gives it).
void restoreConsole(HANDLE output, WORD attributes, int endingRow) {
  ::SetConsoleTextAttribute(output, attributes);
  if (endingRow == ConsoleScreen::kNextLine) {
    DWORD written = 0;
    ::WriteConsoleW(output, L"\r\n", 2, &written, nullptr);
  } else if (endingRow > 0) {
    moveConsoleCursor(output, endingRow, 1);
  }
}

// What the console control handler gives back of the console, when the run draws on one. The
// handler runs on a thread of its own, so what it reads is atomic: the output handle is set
// after the attributes, and cleared when the console is gone.
std::atomic<HANDLE> breakOutput{INVALID_HANDLE_VALUE};
std::atomic<WORD> breakAttributes{0};
std::atomic<int> breakRow{0};
HANDLE breakInput = INVALID_HANDLE_VALUE;
DWORD breakInputMode = 0;
std::atomic<bool> keyModeTaken{false};

// The console input for the one key of the prompt: no line editing, no echo, and Ctrl+C read
// as a key; the modes are restored afterwards, whatever happens.
class KeyMode {
 public:
  explicit KeyMode(HANDLE input) : input_(input) {
    if (!::GetConsoleMode(input_, &saved_)) return;
    modeSaved_ = true;
    breakInput = input_;
    breakInputMode = saved_;
    keyModeTaken.store(true);
    ::SetConsoleMode(input_, saved_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                          ENABLE_PROCESSED_INPUT));
  }
  ~KeyMode() {
    if (!modeSaved_) return;
    ::SetConsoleMode(input_, saved_);
    keyModeTaken.store(false);
  }
  KeyMode(const KeyMode&) = delete;
  KeyMode& operator=(const KeyMode&) = delete;

 private:
  HANDLE input_;
  DWORD saved_ = 0;
  bool modeSaved_ = false;
};

class WindowsTerminal final : public Terminal {
 public:
  // The console control handler gives the console back from the console's own state.
  void setRestoreBytes(std::string_view) override {}
  bool screenWasDisturbed() override { return false; }
  void write(std::string_view bytes) override {
    writeAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes);
  }
  void writeErrorLine(std::string_view line) override { kelvanir::writeErrorLine(line); }
  bool inputIsTerminal() override { return isConsole(::GetStdHandle(STD_INPUT_HANDLE)); }
  void waitForKey() override {
    const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
    KeyMode mode(input);
    ::Sleep(kKeyPromptPause);
    ::FlushConsoleInputBuffer(input);
    for (;;) {
      INPUT_RECORD record{};
      DWORD count = 0;
      if (!::ReadConsoleInputW(input, &record, 1, &count)) return;
      if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
          !isModifierKey(record.Event.KeyEvent.wVirtualKeyCode)) {
        return;
      }
    }
  }
};

// The bytes of code page 437 as the console's characters (the panel's marker is U+25A0).
std::wstring fromCodePage437(std::string_view text) {
  std::wstring wide(text.size(), L'\0');
  const int count = text.empty()
                        ? 0
                        : ::MultiByteToWideChar(437, 0, text.data(), static_cast<int>(text.size()),
                                                wide.data(), static_cast<int>(wide.size()));
  if (count == static_cast<int>(text.size())) return wide;
  for (std::size_t i = 0; i < text.size(); ++i) {  // the code page is not installed
    const auto byte = static_cast<unsigned char>(text[i]);
    wide[i] = byte == kPanelMarker ? L'\x25A0' : static_cast<wchar_t>(byte);
  }
  return wide;
}

// A palette colour pair as a console attribute: the palette numbers are the console's own
// colours, and a background of 8 to 15 shows as that number less 8.
WORD attributeOf(int foreground, int background) {
  return static_cast<WORD>((foreground & 15) | ((background & 7) << 4));
}

// Each present writes only the cells that differ from what the console shows, one
// WriteConsoleOutputW per run of neighbouring cells, which moves neither the cursor nor the
// attributes; those are set where the drawing left them only before something else writes.
class WindowsConsole final : public Console {
 public:
  WindowsConsole(HANDLE output, WORD startingAttributes, std::unique_ptr<Terminal> terminal)
      : output_(output), starting_(startingAttributes), terminal_(std::move(terminal)) {
    const std::wstring all = fromCodePage437(allBytes());
    std::copy(all.begin(), all.end(), characters_.begin());
    breakAttributes.store(starting_);
    breakOutput.store(output_);
  }
  // The control handler stays installed to the end of the process; only the console leaves it.
  ~WindowsConsole() override {
    restoreDefaults();
    breakOutput.store(INVALID_HANDLE_VALUE);
  }
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  bool showsDrawing() const override { return true; }
  void clearScreen() override {
    screen_.clear();
    clearPending_ = true;
  }
  void moveCursor(int row, int column) override { screen_.moveCursor(row, column); }
  void setColours(int foreground, int background) override {
    screen_.setColours(foreground, background);
  }
  void setForeground(int foreground) override { screen_.setForeground(foreground); }
  void writeText(std::string_view text) override { screen_.writeText(text); }
  void endLine() override { screen_.endLine(); }

  void present() override {
    if (clearPending_) clear();
    clearPending_ = false;
    prepareBreak();
    writeChanges();
  }
  void handOver() override { settle(true); }

  void writeReport(std::string_view bytes) override {
    settle(false);
    ::SetConsoleTextAttribute(output_, starting_);
    screen_.noteReport(bytes);
    prepareBreak();
    terminal_->write(bytes);
  }
  // The report has ended its line, so the cause shows on the rows below it.
  void writeCause(std::string_view line) override { terminal_->writeErrorLine(line); }
  // Readable after the banner's black on black.
  void writeNote(std::string_view line) override {
    settle(false);
    ::SetConsoleTextAttribute(output_, starting_);
    prepareBreak();
    terminal_->writeErrorLine(line);
  }
  bool canWaitForKey() override { return terminal_->inputIsTerminal(); }
  void waitForKey() override { terminal_->waitForKey(); }
  // The shell's prompt then starts below everything the program drew. After a report (or an
  // interpreter's output) the cursor stays where that output's last line end left it.
  void restoreDefaults() override {
    present();
    restoreConsole(output_, starting_, screen_.endingRow());
    if (screen_.endingRow() == ConsoleScreen::kNextLine) screen_.noteReport("\r\n");
    prepareBreak();
  }

 private:
  static std::string allBytes() {
    std::string bytes(256, '\0');
    for (int b = 0; b < 256; ++b) bytes[static_cast<std::size_t>(b)] = static_cast<char>(b);
    return bytes;
  }

  WORD attributesOf(CellColours colours) const {
    const int foreground =
        colours.foreground == kStartingColour ? starting_ & 15 : colours.foreground & 15;
    const int background =
        colours.background == kStartingColour ? (starting_ >> 4) & 7 : colours.background & 7;
    return attributeOf(foreground, background);
  }

  void writeChanges() {
    // A window that moved (scrolled by the user or by output) shows other cells.
    const SHORT top = windowTop(output_);
    if (top != shownTop_) screen_.forget();
    shownTop_ = top;
    const std::vector<CellChange>& changes = screen_.takeChanges();
    std::size_t first = 0;
    while (first < changes.size()) {
      std::size_t end = first + 1;
      while (end < changes.size() && changes[end].row == changes[first].row &&
             changes[end].column == changes[end - 1].column + 1) {
        ++end;
      }
      run_.clear();
      for (std::size_t i = first; i < end; ++i) {
        CHAR_INFO cell{};
        cell.Char.UnicodeChar = characters_[static_cast<unsigned char>(changes[i].cell.byte)];
        cell.Attributes = attributesOf(changes[i].cell.colours);
        run_.push_back(cell);
      }
      const SHORT row = static_cast<SHORT>(top + changes[first].row - 1);
      const SHORT left = static_cast<SHORT>(changes[first].column - 1);
      SMALL_RECT region{left, row, static_cast<SHORT>(left + run_.size() - 1), row};
      ::WriteConsoleOutputW(output_, run_.data(), COORD{static_cast<SHORT>(run_.size()), 1},
                            COORD{0, 0}, &region);
      first = end;
    }
  }

  // Puts the cursor (and the attributes, unless the output sets its own) where the drawing
  // left them; from then on nothing is known of what the console shows.
  void settle(bool colours) {
    if (screen_.handedOver()) return;
    present();
    moveTo(screen_.cursorRow(), screen_.cursorColumn());
    if (colours) ::SetConsoleTextAttribute(output_, attributesOf(screen_.colours()));
    screen_.handOver();
    prepareBreak();
  }

  void moveTo(int row, int column) { moveConsoleCursor(output_, row, column); }

  // Ready for the console control handler before the drawing goes out.
  void prepareBreak() { breakRow.store(screen_.endingRow()); }

  // The whole buffer blank in the starting colours, as CLS leaves it, with the cursor home.
  void clear() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output_, &info)) {
      const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
      DWORD done = 0;
      ::FillConsoleOutputCharacterW(output_, L' ', cells, COORD{0, 0}, &done);
      ::FillConsoleOutputAttribute(output_, starting_, cells, COORD{0, 0}, &done);
    }
    ::SetConsoleCursorPosition(output_, COORD{0, 0});
    ::SetConsoleTextAttribute(output_, starting_);
  }

  HANDLE output_;
  WORD starting_;
  std::unique_ptr<Terminal> terminal_;
  std::array<wchar_t, 256> characters_{};  // code page 437 as the console's characters
  ConsoleScreen screen_;
  bool clearPending_ = false;
  SHORT shownTop_ = 0;
  std::vector<CHAR_INFO> run_;
};

}  // namespace

BOOL WINAPI restoreOnControlEvent(DWORD) {
  endRunningCommand();   // an interpreter that sorts ends with the program
  restoreArmedBackup();  // and a list left as its backup is put back
  const HANDLE output = breakOutput.load();
  if (output != INVALID_HANDLE_VALUE)
    restoreConsole(output, breakAttributes.load(), breakRow.load());
  if (keyModeTaken.load()) ::SetConsoleMode(breakInput, breakInputMode);
  return FALSE;  // the default handling then ends the process
}

// Nothing of the C runtime may turn an LF into CR LF on the standard streams. The control
// handler is installed for every run, with a console or without one (output redirected to a
// log, as a logon batch file does), before anything is sorted, and stays to the end.
void prepareProcess() {
  ::SetConsoleCtrlHandler(restoreOnControlEvent, TRUE);
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

// A process started without standard output has no handle there, and every write to it fails.
bool standardOutputWasClosed() { return false; }

std::unique_ptr<Console> makeSystemConsole() {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (isConsole(output)) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const WORD starting = ::GetConsoleScreenBufferInfo(output, &info)
                              ? static_cast<WORD>(info.wAttributes & 0xFF)
                              : attributeOf(kLightGrey, kBlack);
    return std::make_unique<WindowsConsole>(output, starting, std::make_unique<WindowsTerminal>());
  }
  return std::make_unique<SilentConsole>(std::make_unique<WindowsTerminal>());
}

// Two writes rather than one line composed: a message may say that memory ran out.
void writeErrorLine(std::string_view message) {
  writeAll(::GetStdHandle(STD_ERROR_HANDLE), message);
  writeAll(::GetStdHandle(STD_ERROR_HANDLE), "\r\n");
}

bool writeOutputText(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 40);
  for (const char c : text) {
    if (c == '\n') lines.push_back('\r');
    lines.push_back(c);
  }
  return writeAll(::GetStdHandle(STD_OUTPUT_HANDLE), lines);
}

bool writeOutputBytes(std::string_view bytes) {
  return writeAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

namespace {

// A console shows its output code page; a file or a pipe gets the bytes that programs of the
// ANSI code page read.
OutputCharset charsetOf(DWORD stream) {
  const UINT codePage = isConsole(::GetStdHandle(stream)) ? ::GetConsoleOutputCP() : ::GetACP();
  return codePage == CP_UTF8 ? OutputCharset::utf8 : OutputCharset::other;
}

}  // namespace

OutputCharset standardOutputCharset() { return charsetOf(STD_OUTPUT_HANDLE); }

OutputCharset standardErrorCharset() { return charsetOf(STD_ERROR_HANDLE); }

bool standardErrorIsTerminal() { return isConsole(::GetStdHandle(STD_ERROR_HANDLE)); }

bool argumentsUseUtf8() { return ::GetACP() == CP_UTF8; }

}  // namespace kelvanir
