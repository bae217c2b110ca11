// The content of a list as a count and an order-independent digest of its lines, noted while
// the list is written and compared after SORT: equal digests mean the same lines in any order.
#pragma once

#include <cstdint>
#include <string_view>

namespace kelvanir {

// The number of lines and two order-independent sums (the sum and the exclusive or) of a 64-bit
// hash of each line.
struct LineDigest {
  std::int64_t count = 0;
  std::uint64_t sum = 0;
  std::uint64_t exclusiveOr = 0;

  // Adds one line, without its line end.
  void add(std::string_view line);
  bool operator==(const LineDigest&) const = default;
};

}  // namespace kelvanir
