// Process states from /proc, else from kill(pid, 0).
#include "support/process_end_posix.h"

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace kelvanir::testing {
namespace {

// Polls a process until it has ended or the tries run out. hasEnded looks in the stat line for
// state Z, a zombie, after the parenthesis that closes the process name, and asks kill with signal
// 0 when no line can be read.
bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text)) return ::kill(pid, 0) != 0;
  return text.find(") Z") != std::string::npos;
}

}  // namespace

bool endsSoon(pid_t pid) {
  // 1000 sleeps of 10 ms make the ten seconds; the check after the loop catches an end during the
  // last sleep.
  for (int i = 0; i < 1000 && !hasEnded(pid); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return hasEnded(pid);
}

}  // namespace kelvanir::testing
