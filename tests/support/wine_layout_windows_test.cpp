// The test processes under Wine, and every process they start, run with the address space laid
// out the same way at every start. With the layout randomized, a new process now and then
// cannot map the page that Wine's loader needs at 0x7ffe0000 and ends at once without a word:
// a test that fails in no time with no output, or a start that fails with error 1359.
#include <gtest/gtest.h>
#include <windows.h>

#include <fstream>
#include <string>

namespace kelvanir {
namespace {

TEST(WineTest, TestProcessesRunWithAFixedAddressLayout) {
  if (::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") == nullptr) {
    GTEST_SKIP() << "not under Wine";
  }
  // Wine shows the build machine's root as drive Z:; this process is the one that reads.
  std::ifstream file("Z:\\proc\\self\\personality");
  std::string personality;
  file >> personality;
  ASSERT_FALSE(personality.empty()) << "cannot read the process's personality";
  constexpr unsigned long kAddressNoRandomize = 0x0040000;
  EXPECT_NE(std::stoul(personality, nullptr, 16) & kAddressNoRandomize, 0UL)
      << "personality " << personality
      << ": the address layout is randomized; the tests run under Wine through the build's "
         "emulator, setarch -R (cmake/mingw-w64-x86_64.cmake)";
}

}  // namespace
}  // namespace kelvanir
