// The fast search for a byte string: the pattern's first and last bytes are compared at many
// places at once, and only where both agree are the bytes between compared.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvanir {

// The offset, from 0, of the first occurrence of `pattern` in `text`, or npos when there is
// none; an empty pattern is found at 0.
std::size_t searchBytes(std::string_view text, std::string_view pattern);

}  // namespace kelvanir
