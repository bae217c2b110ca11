// The reserve and the handler of failing allocations.
#include "base/memory_reserve.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace kelvanir {
namespace {

// Enough for the exception and anything the unwinder and the report may ask of the allocator,
// and more than the C++ runtime's own pool for exceptions, which it takes before main: memory
// that has no room for the reserve may have had none for that pool either. Below the size that
// the allocator maps apart (128 KiB), so that the reserve given back stays with the allocator
// for the next small request instead of going back to the system.
constexpr std::size_t kReserveBytes = 96 * 1024;

void* reserve = nullptr;
bool ranOut = false;

// An allocation failed: the reserve goes back, and the failure is raised with room to raise it.
// Without a reserve (it was given back and could not be taken again) the failure is raised all
// the same; whoever went on after the first one has made sure that cannot happen.
void giveReserveBack() {
  ranOut = true;
  if (reserve != nullptr) {
    std::free(reserve);
    reserve = nullptr;
  }
  throw std::bad_alloc();
}

}  // namespace

bool takeMemoryReserve() noexcept {
  // Taken from malloc, which fails with a null: even the nothrow operator new throws and
  // catches inside, and a throw with no memory at all ends the process.
  if (reserve == nullptr) reserve = std::malloc(kReserveBytes);
  std::set_new_handler(giveReserveBack);
  return reserve != nullptr;
}

bool memoryHasRunOut() noexcept { return ranOut; }

}  // namespace kelvanir
