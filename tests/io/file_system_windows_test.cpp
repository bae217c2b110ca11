// The Windows file system: paths as given, errors by way of opening, sharing with the other
// programs of the board, 64-bit offsets and renames that never replace a file.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>

#include <filesystem>

#include "io/system_platform.h"
#include "support/temp_dir.h"

namespace kelvanir {
namespace {

using testing::fileExists;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// A handle of "another program" on a file, closed when it goes.
class OtherProgram {
 public:
  OtherProgram(const char* path, DWORD access, DWORD sharing, DWORD disposition = OPEN_EXISTING)
      : handle_(::CreateFileA(path, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                              nullptr)) {}
  ~OtherProgram() {
    if (isOpen()) ::CloseHandle(handle_);
  }
  OtherProgram(const OtherProgram&) = delete;
  OtherProgram& operator=(const OtherProgram&) = delete;
  bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE handle() const { return handle_; }

 private:
  HANDLE handle_;
};

std::string readAll(File& file, std::uint64_t offset, std::size_t count) {
  std::string bytes(count, '?');
  const auto result =
      file.readAt(offset, std::span(reinterpret_cast<std::uint8_t*>(bytes.data()), count));
  EXPECT_TRUE(result.ok());
  bytes.resize(result.value);
  return bytes;
}

TEST(WindowsSystemPathTest, IsTheDosPathUnchanged) {
  for (const char* path : {"USERS.DAT", "bbs\\data\\MCONF.DAT", "C:\\BBS\\USERS.SUP", "users.dat",
                           "\\COMMAND.COM", ""}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(systemPath(path), path);
  }
}

// The room for a run's outputs is the volume's, of the directory that would hold the file; a
// directory that is not there has none to tell.
TEST(WindowsFileSystemTest, TheRoomIsTheVolumesOfTheFilesDirectory) {
  TempDir dir;
  std::filesystem::create_directory("SUB");
  auto fs = makeSystemFileSystem();
  const std::optional<std::uint64_t> here = fs->freeRoom("1.DAT");
  ASSERT_TRUE(here.has_value());
  EXPECT_GT(*here, 0u);
  EXPECT_TRUE(fs->freeRoom("SUB\\MSGALL.BBS").has_value());
  EXPECT_FALSE(fs->freeRoom("MISSING\\MSGALL.BBS").has_value());
}

TEST(WindowsFileSystemTest, RecordFilesTakeTheWidestAccessAndAreCreatedWhenMissing) {
  TempDir dir;
  writeFile("USERS.DAT", "host");
  ASSERT_TRUE(::SetFileAttributesA("USERS.DAT", FILE_ATTRIBUTE_READONLY));
  auto fs = makeSystemFileSystem();
  auto readOnly = fs->open("USERS.DAT", OpenWay::recordFile);
  ASSERT_TRUE(readOnly.ok());
  EXPECT_EQ(readAll(*readOnly.value, 0, 8), "host");
  EXPECT_EQ(readOnly.value->close(), ErrorKind::none);
  ::SetFileAttributesA("USERS.DAT", FILE_ATTRIBUTE_NORMAL);

  auto created = fs->open("USERS.SUP", OpenWay::recordFile);
  ASSERT_TRUE(created.ok());
  EXPECT_EQ(created.value->length().value, 0u);
  EXPECT_EQ(created.value->close(), ErrorKind::none);
  EXPECT_EQ(readFile("USERS.SUP"), "");
}

TEST(WindowsFileSystemTest, AFileHeldExclusivelyIsPermissionDenied) {
  TempDir dir;
  writeFile("MCONF.DAT", "x");
  const OtherProgram other("MCONF.DAT", GENERIC_READ, 0);
  ASSERT_TRUE(other.isOpen());
  auto fs = makeSystemFileSystem();
  for (const OpenWay way : {OpenWay::textInput, OpenWay::textOutput, OpenWay::recordFile}) {
    SCOPED_TRACE(static_cast<int>(way));
    EXPECT_EQ(fs->open("MCONF.DAT", way).failure, ErrorKind::permissionDenied);
  }
}

TEST(WindowsFileSystemTest, HostFilesStayUsableByAnotherNode) {
  TempDir dir;
  writeFile("USERS.DAT", "0123456789");
  writeFile("CALLERS.LOG", "log\r\n");
  auto fs = makeSystemFileSystem();
  auto users = fs->open("USERS.DAT", OpenWay::recordFile);
  auto log = fs->open("CALLERS.LOG", OpenWay::textInput);
  ASSERT_TRUE(users.ok());
  ASSERT_TRUE(log.ok());
  // The other node's BBS opens them as a BBS does while this program runs, and writes.
  const OtherProgram node("USERS.DAT", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE);
  const OtherProgram logger("CALLERS.LOG", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(node.isOpen());
  ASSERT_TRUE(logger.isOpen());
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(node.handle(), "AB", 2, &written, nullptr));
  EXPECT_EQ(readAll(*users.value, 0, 4), "AB23");
}

TEST(WindowsFileSystemTest, ListFilesMayBeRemovedWhileOpen) {
  TempDir dir;
  auto fs = makeSystemFileSystem();
  auto list = fs->open("1.DAT", OpenWay::textOutput);
  ASSERT_TRUE(list.ok());
  EXPECT_TRUE(::DeleteFileA("1.DAT")) << ::GetLastError();
  EXPECT_EQ(list.value->close(), ErrorKind::none);
  EXPECT_FALSE(fileExists("1.DAT"));
}

// The same file by volume and file index, through a hard link: refused before it is emptied.
TEST(WindowsFileSystemTest, AnOutputThatIsAnInputIsRefused) {
  TempDir dir;
  writeFile("USERS.DAT", "host records");
  ASSERT_TRUE(::CreateHardLinkA("1.DAT", "USERS.DAT", nullptr)) << ::GetLastError();
  auto fs = makeSystemFileSystem();
  fs->protectInput("USERS.DAT");
  EXPECT_EQ(fs->open("1.DAT", OpenWay::textOutput).failure, ErrorKind::pathFileAccessError);
  EXPECT_EQ(readFile("USERS.DAT"), "host records");
  // An output written before is protected too; another file is emptied as usual.
  writeFile("2.DAT", "old list");
  auto list = fs->open("2.DAT", OpenWay::textOutput);
  ASSERT_TRUE(list.ok());
  EXPECT_EQ(list.value->close(), ErrorKind::none);
  EXPECT_EQ(readFile("2.DAT"), "");
  ASSERT_TRUE(::CreateHardLinkA("MSGALL.BBS", "2.DAT", nullptr)) << ::GetLastError();
  EXPECT_EQ(fs->open("MSGALL.BBS", OpenWay::textOutput).failure, ErrorKind::pathFileAccessError);
}

TEST(WindowsFileSystemTest, ADeviceIsNoTextInput) {
  auto fs = makeSystemFileSystem();
  EXPECT_EQ(fs->open("NUL", OpenWay::textInput).failure, ErrorKind::pathFileAccessError);
}

// A missing record file whose name is a link to nothing is not created through it: its target
// may be anywhere. Where the system does not report such a link (Wine shows none), there is
// nothing to refuse.
TEST(WindowsFileSystemTest, ARecordFileThatIsALinkToNothingIsNotCreated) {
  TempDir dir;
  std::filesystem::create_directory("elsewhere");
  const bool linked = ::CreateSymbolicLinkA("USERS.DAT", "elsewhere\\USERS.DAT", 0) != 0;
  const DWORD attributes = ::GetFileAttributesA("USERS.DAT");
  if (!linked || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "this system reports no symbolic link to nothing";
  }
  auto fs = makeSystemFileSystem();
  EXPECT_EQ(fs->open("USERS.DAT", OpenWay::recordFile).failure, ErrorKind::pathFileAccessError);
  EXPECT_TRUE(std::filesystem::is_empty("elsewhere"));
}

// Record files are read at byte offsets, which only a file on a disk has.
TEST(WindowsFileSystemTest, ADeviceIsNoRecordFile) {
  auto fs = makeSystemFileSystem();
  EXPECT_EQ(fs->open("NUL", OpenWay::recordFile).failure, ErrorKind::pathFileAccessError);
}

// Whether the system refuses writing to the read-only file `path`; Wine run by root does not.
bool refusesWriting(const char* path) {
  const HANDLE handle = ::CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return true;
  ::CloseHandle(handle);
  return false;
}

// The check predicts each open from the entry's attributes: for each kind of entry and each
// way of opening, the prediction is the failure, kind and words, that the open then gives. The
// prediction comes first: the open may create or empty the file.
TEST(WindowsFileSystemTest, EachWayOfEachEntryIsPredictedAsItOpens) {
  const struct {
    const char* name;
    void (*make)();
    const char* path;
    bool readOnly;  // "X" is made read-only
  } entries[] = {
      {"a file", [] { writeFile("X", "bytes"); }, "X", false},
      {"a missing file", [] {}, "X", false},
      {"a file in a missing directory", [] {}, "NO\\X", false},
      {"a directory", [] { std::filesystem::create_directory("X"); }, "X", false},
      {"a read-only file", [] { writeFile("X", "bytes"); }, "X", true},
  };
  for (const auto& entry : entries) {
    for (const OpenWay way :
         {OpenWay::textInput, OpenWay::textOutput, OpenWay::recordFile, OpenWay::inspect}) {
      SCOPED_TRACE(std::string(entry.name) + ", way " + std::to_string(static_cast<int>(way)));
      TempDir dir;
      entry.make();
      if (entry.readOnly) {
        ::SetFileAttributesA("X", FILE_ATTRIBUTE_READONLY);
        if (!refusesWriting("X")) {
          ::SetFileAttributesA("X", FILE_ATTRIBUTE_NORMAL);
          continue;  // this system lets its user write a read-only file
        }
      }
      auto fs = makeSystemFileSystem();
      const OpenOutlook outlook = fs->predictOpen(entry.path, way);
      const auto opened = fs->open(entry.path, way);
      EXPECT_EQ(outlook.failure.kind, opened.failure.kind);
      EXPECT_EQ(outlook.failure.words(), opened.failure.words());
      ::SetFileAttributesA("X", FILE_ATTRIBUTE_NORMAL);  // so that the directory can go
    }
  }
}

TEST(WindowsFileSystemTest, OffsetsBeyondFourGigabytes) {
  TempDir dir;
  constexpr std::uint64_t kFar = (std::uint64_t{1} << 32) + 16;
  {
    // A sparse file, so that the test costs no disk space.
    const OtherProgram writer("BIG.SUP", GENERIC_WRITE, 0, CREATE_ALWAYS);
    ASSERT_TRUE(writer.isOpen());
    DWORD returned = 0;
    ::DeviceIoControl(writer.handle(), FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned,
                      nullptr);
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(kFar);
    ASSERT_TRUE(::SetFilePointerEx(writer.handle(), position, nullptr, FILE_BEGIN));
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(writer.handle(), "Z", 1, &written, nullptr));
  }
  auto fs = makeSystemFileSystem();
  auto file = fs->open("BIG.SUP", OpenWay::recordFile);
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file.value->length().value, kFar + 1);
  EXPECT_EQ(readAll(*file.value, kFar - 1, 4), std::string("\0Z", 2));
  EXPECT_EQ(readAll(*file.value, 16, 2), std::string(2, '\0'));
  EXPECT_EQ(readAll(*file.value, kFar + 1, 4), "");
  EXPECT_EQ(fs->fileSize("BIG.SUP"), kFar + 1);
}

TEST(WindowsFileSystemTest, RenameNeverReplacesAFile) {
  TempDir dir;
  writeFile("1.DAT", "new");
  writeFile("1.BAK", "stale");
  auto fs = makeSystemFileSystem();
  EXPECT_EQ(fs->rename("1.DAT", "1.BAK"), ErrorKind::pathFileAccessError);
  EXPECT_EQ(readFile("1.DAT"), "new");
  EXPECT_EQ(readFile("1.BAK"), "stale");
  EXPECT_EQ(fs->rename("2.DAT", "2.BAK"), ErrorKind::fileNotFound);
  EXPECT_EQ(fs->remove("1.BAK"), ErrorKind::none);
  EXPECT_EQ(fs->rename("1.DAT", "1.BAK"), ErrorKind::none);
  EXPECT_EQ(readFile("1.BAK"), "new");
  EXPECT_FALSE(fileExists("1.DAT"));
  EXPECT_EQ(fs->remove("1.DAT"), ErrorKind::fileNotFound);
}

TEST(WindowsFileSystemTest, FileSizeOnlyForFiles) {
  TempDir dir;
  writeFile("3.DAT", "abc");
  std::filesystem::create_directory("4.DAT");
  auto fs = makeSystemFileSystem();
  EXPECT_EQ(fs->fileSize("3.DAT"), 3u);
  EXPECT_EQ(fs->fileSize("4.DAT"), std::nullopt);
  EXPECT_EQ(fs->fileSize("5.DAT"), std::nullopt);
}

}  // namespace
}  // namespace kelvanir
