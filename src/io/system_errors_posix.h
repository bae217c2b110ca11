// errno mapped to the failure kinds of the fatal error report, for the POSIX adapters.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "io/file_system.h"

namespace kelvanir {

// The kind an error means wherever it is met; unprintable for one with no kind of its own.
ErrorKind commonFailure(int error);

// `kind`, with the system's message for `error`.
Failure systemFailure(ErrorKind kind, int error);

// A step's failure for `error`, with its kind from the table of steps.
Failure stepFailure(int error, FileStep step);

// The adapter's own refusals.
inline constexpr std::string_view kNotRegular = "not a regular file";

// The failure of an open of `path`, the system path, that met `error`.
Failure openFailure(int error, OpenWay way, const std::string& path);

// The refusal of an input, or a record file, that opened: anything but a regular file.
std::optional<Failure> inputRefusal(mode_t mode);

}  // namespace kelvanir
