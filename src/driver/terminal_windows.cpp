// The Windows console: the banner and panel drawn through the console API (cursor positions
// and text attributes, which every Windows console shows; escape sequences are not rendered
// everywhere), standard output written as raw bytes, and the key prompt read from the console
// input without echo. The console's starting attributes are put back on every way out.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "driver/silent_console.h"
#include "driver/terminal.h"

namespace kelvanir {
namespace {

constexpr DWORD kKeyPromptPause = 250;  // milliseconds before pending keys are discarded

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode);
}

void writeAll(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
    DWORD written = 0;
    if (!::WriteFile(handle, bytes.data(), piece, &written, nullptr) || written == 0) {
      return;  // nowhere left to report to
    }
    bytes.remove_prefix(written);
  }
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

// The console input for the one key of the prompt: no line editing, no echo, and Ctrl+C read
// as a key; the modes are restored afterwards, whatever happens.
class KeyMode {
 public:
  explicit KeyMode(HANDLE input) : input_(input) {
    if (!::GetConsoleMode(input_, &saved_)) return;
    modeSaved_ = true;
    ::SetConsoleMode(input_, saved_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                          ENABLE_PROCESSED_INPUT));
  }
  ~KeyMode() {
    if (modeSaved_) ::SetConsoleMode(input_, saved_);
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
  void write(std::string_view bytes) override {
    writeAll(::GetStdHandle(STD_OUTPUT_HANDLE), bytes);
  }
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

// What a Ctrl+C or a closed console window must put back before the process ends.
HANDLE breakOutput = INVALID_HANDLE_VALUE;
WORD breakAttributes = 0;

BOOL WINAPI restoreOnBreak(DWORD) {
  ::SetConsoleTextAttribute(breakOutput, breakAttributes);
  return FALSE;  // the default handling then ends the process
}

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

class WindowsConsole final : public Console {
 public:
  WindowsConsole(HANDLE output, WORD startingAttributes, std::unique_ptr<Terminal> terminal)
      : output_(output),
        starting_(startingAttributes),
        attributes_(startingAttributes),
        terminal_(std::move(terminal)) {
    breakOutput = output_;
    breakAttributes = starting_;
    ::SetConsoleCtrlHandler(restoreOnBreak, TRUE);
  }
  ~WindowsConsole() override {
    restoreDefaults();
    ::SetConsoleCtrlHandler(restoreOnBreak, FALSE);
  }
  WindowsConsole(const WindowsConsole&) = delete;
  WindowsConsole& operator=(const WindowsConsole&) = delete;

  void clearScreen() override { add(Step::Kind::clear); }
  void moveCursor(int row, int column) override { add(Step::Kind::move, row, column); }
  void setColours(int foreground, int background) override {
    add(Step::Kind::colours, foreground, background);
  }
  void setForeground(int foreground) override { add(Step::Kind::foreground, foreground); }
  void writeText(std::string_view text) override {
    add(Step::Kind::write, 0, 0, fromCodePage437(text));
  }
  void endLine() override { add(Step::Kind::endLine); }

  void present() override {
    for (const Step& step : pending_) apply(step);
    pending_.clear();
  }

  void writeReport(std::string_view bytes) override {
    present();
    setAttributes(starting_);
    terminal_->write(bytes);
    reported_ = true;
  }
  bool canWaitForKey() override { return terminal_->inputIsTerminal(); }
  void waitForKey() override { terminal_->waitForKey(); }
  // The shell's prompt then starts below everything the program drew. A report ends with its
  // line ended, so after one the cursor already stands there.
  void restoreDefaults() override {
    present();
    setAttributes(starting_);
    if (!reported_ && lowestRow_ > 0) moveTo(lowestRow_ + 1, 1);
  }

 private:
  struct Step {
    enum class Kind { clear, move, colours, foreground, write, endLine } kind;
    int first = 0;
    int second = 0;
    std::wstring text;
  };

  void add(Step::Kind kind, int first = 0, int second = 0, std::wstring text = {}) {
    pending_.push_back(Step{kind, first, second, std::move(text)});
  }

  void setAttributes(WORD attributes) {
    attributes_ = attributes;
    ::SetConsoleTextAttribute(output_, attributes_);
  }

  void apply(const Step& step) {
    switch (step.kind) {
      case Step::Kind::clear:
        clear();
        break;
      case Step::Kind::move:
        moveTo(step.first, step.second);
        break;
      case Step::Kind::colours:
        setAttributes(attributeOf(step.first, step.second));
        break;
      case Step::Kind::foreground:
        setAttributes(static_cast<WORD>((attributes_ & 0xF0) | (step.first & 15)));
        break;
      case Step::Kind::write:
        if (!step.text.empty()) lowestRow_ = std::max(lowestRow_, row_);
        writeConsole(step.text);
        break;
      case Step::Kind::endLine:
        writeConsole(L"\r\n");
        ++row_;
        break;
    }
  }

  void writeConsole(std::wstring_view text) {
    DWORD written = 0;
    ::WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  }

  // Rows count from the top of the window, as on a DOS screen, also after output of the
  // command interpreter has scrolled the buffer.
  void moveTo(int row, int column) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const SHORT top = ::GetConsoleScreenBufferInfo(output_, &info) ? info.srWindow.Top : 0;
    ::SetConsoleCursorPosition(
        output_, COORD{static_cast<SHORT>(column - 1), static_cast<SHORT>(top + row - 1)});
    row_ = row;
  }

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
    setAttributes(starting_);
    row_ = 1;
    lowestRow_ = 0;
  }

  HANDLE output_;
  WORD starting_;
  WORD attributes_;
  std::unique_ptr<Terminal> terminal_;
  std::vector<Step> pending_;
  int row_ = 1;            // the row the cursor stands in
  int lowestRow_ = 0;      // the lowest row drawn on, 0 before anything is drawn
  bool reported_ = false;  // the cursor then follows the report's bytes
};

}  // namespace

// Nothing of the C runtime may turn an LF into CR LF on the standard streams.
void prepareProcess() {
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
}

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

void writeErrorLine(std::string_view message) {
  std::string line(message);
  line += "\r\n";
  writeAll(::GetStdHandle(STD_ERROR_HANDLE), line);
}

void writeOutputText(std::string_view text) {
  std::string lines;
  lines.reserve(text.size() + text.size() / 40);
  for (const char c : text) {
    if (c == '\n') lines.push_back('\r');
    lines.push_back(c);
  }
  writeAll(::GetStdHandle(STD_OUTPUT_HANDLE), lines);
}

bool outputUsesUtf8() { return ::GetConsoleOutputCP() == CP_UTF8; }

}  // namespace kelvanir
