// The drop-in of the systemd path unit that starts a run whenever the caller log changes: the
// unit watches CALLERS.LOG in the working directory, and a log elsewhere, or under another
// name on disk, needs a drop-in that names the file a run opens, as systemd takes a path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvanir {

// Why systemd cannot take `path` in a unit file, in words for the check's warning ("holds the
// control byte <1B>"), or nothing when it can: a unit file is UTF-8 text, and a path with a
// control byte (below 32, 127), bytes that are not UTF-8, a C1 control (U+0080 to U+009F) or a
// bidirectional control (U+202A to U+202E, U+2066 to U+2069) cannot be written into one, or
// would show as something else to whoever reads it.
std::optional<std::string> pathUnitRefusal(std::string_view path);

// `path` as a unit file writes it: "%" starts a specifier there, so it is written "%%".
std::string unitFilePath(std::string_view path);

// The drop-in's lines, each ended with LF: the section, the emptied list of paths, and the
// path of the log a run opens.
std::string pathUnitDropIn(std::string_view log);

}  // namespace kelvanir
