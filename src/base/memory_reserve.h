// Memory kept in reserve for the moment it runs out. Throwing std::bad_alloc needs memory of
// its own (for the exception), and so may the way to the report; the reserve is given back to
// the allocator just before the throw, so that the run always reaches its report and the end
// that puts a list's backup back.
#pragma once

namespace kelvanir {

// Takes the reserve, if it is not held, and installs the handler that gives it back and throws
// std::bad_alloc whenever an allocation fails. False when the reserve cannot be had: memory is
// too short for a run to be sure of its report. Allocates with malloc, never throws.
bool takeMemoryReserve() noexcept;

// True once an allocation has failed in this process, whoever handled the failure: the check
// then cannot trust what it found.
bool memoryHasRunOut() noexcept;

}  // namespace kelvanir
