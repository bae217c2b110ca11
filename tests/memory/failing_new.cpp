// Linked into a build of the program for the memory sweep: the global allocation functions,
// replaced so that the N-th allocation fails (KELVANIR_FAIL_ALLOCATION=N) or every allocation
// from the N-th on fails (KELVANIR_FAIL_ALLOCATIONS_FROM=N), each failure going through the
// new handler as the standard functions do. At its exit the program writes
// "allocations: COUNT" to standard error, so that a test can sweep N over a whole run.
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <new>

namespace {

long allocations = 0;
long failAt = -1;  // 0: never
bool failFromThenOn = false;

void readSetting() {
  if (failAt >= 0) return;
  failAt = 0;
  if (const char* once = std::getenv("KELVANIR_FAIL_ALLOCATION")) {
    failAt = std::strtol(once, nullptr, 10);
  } else if (const char* from = std::getenv("KELVANIR_FAIL_ALLOCATIONS_FROM")) {
    failAt = std::strtol(from, nullptr, 10);
    failFromThenOn = true;
  }
}

void* allocate(std::size_t size) {
  readSetting();
  ++allocations;
  if (failAt > 0 && (allocations == failAt || (failFromThenOn && allocations > failAt))) {
    return nullptr;
  }
  return std::malloc(size == 0 ? 1 : size);
}

// Written at exit without allocating.
struct CountAtExit {
  ~CountAtExit() {
    char text[48] = "allocations: ";
    char* end = std::to_chars(text + 13, text + sizeof text - 1, allocations).ptr;
    *end++ = '\n';
    if (::write(STDERR_FILENO, text, static_cast<std::size_t>(end - text)) < 0) return;
  }
} countAtExit;

}  // namespace

// As the standard allocation functions do: a failed allocation calls the new handler, which may
// make memory free and have the allocation tried again, or throw; without one, it throws.
void* operator new(std::size_t size) {
  for (;;) {
    if (void* p = allocate(size)) return p;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return operator new(size, std::nothrow);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
