/*
 * Checks signed two-byte fields read at a byte offset.
 */
#include "base/record_fields.h"

#include <gtest/gtest.h>

namespace kelvanir {
namespace {

TEST(RecordFieldsTest, Int16IsLittleEndianAndSigned) {
  const std::uint8_t bytes[] = {0xFF, 0xFF, 0x01, 0x02, 0x00, 0x80};
  EXPECT_EQ(readInt16At(bytes, 0), -1);
  // The low byte comes first: 0x01 + 0x02 * 256 = 513.
  EXPECT_EQ(readInt16At(bytes, 2), 513);
  EXPECT_EQ(readInt16At(bytes, 4), -32768);
}

}  // namespace
}  // namespace kelvanir
