// The check of memory at the start, and the handler of failing allocations.
#include "base/memory_shortage.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace kelvanir {
namespace {

// More than the C++ runtime's pool for exceptions (about 73 KiB with GCC 12's libstdc++).
constexpr std::size_t kStartBytes = 96 * 1024;

bool ranOut = false;

void noteShortage() {
  ranOut = true;
  throw std::bad_alloc();
}

}  // namespace

bool watchMemory() noexcept {
  std::set_new_handler(noteShortage);
  // From malloc, which fails with a null: even the nothrow operator new throws and catches
  // inside, and a throw with no memory at all ends the process.
  void* block = std::malloc(kStartBytes);
  std::free(block);
  return block != nullptr;
}

bool memoryHasRunOut() noexcept { return ranOut; }

}  // namespace kelvanir
