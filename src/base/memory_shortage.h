// Memory running out. The C++ runtime raises std::bad_alloc, and every other failure once
// memory has run out, from a pool of its own that it takes before main; without that pool, the
// first failure ends the process with an abort. A start without room for the pool is a start
// without room for a little more memory either, since the allocator grows its heap in steps
// far larger than either: such a start is told apart, so that the run ends with its report.
#pragma once

namespace kelvanir {

// Installs the handler that notes every failed allocation and throws std::bad_alloc, as the
// standard allocation functions do without one, and tells whether the allocator can hand out
// a block larger than the runtime's pool now: false when memory is too short for a run to be
// sure of its report. Allocates with malloc and frees at once; never throws.
bool watchMemory() noexcept;

// True once an allocation has failed in this process, whoever handled the failure: the check
// then cannot trust what it found.
bool memoryHasRunOut() noexcept;

}  // namespace kelvanir
