// What a Windows error becomes for the callers of the file seam, and which file systems are
// of the FAT family.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "platform/file_calls.hpp"
#include "platform/windows/file_errors.hpp"
#include "platform/windows/volume.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using files::FileSystemFamily;
using platform::WindowsCall;

// The same Windows error can need a different errno depending on the call that failed, so
// errno_for takes both. ERROR_NOT_SUPPORTED is ENOLCK from a lock but ENOTSUP from another call,
// and ERROR_INVALID_FUNCTION is ENOLCK or EINVAL in the same way. A lock held elsewhere has to
// stay distinct from a volume without locks: EWOULDBLOCK against ENOLCK.
TEST(WindowsErrors, EachErrorIsTheErrnoOfItsCall) {
    struct Case {
        DWORD error;
        WindowsCall call;
        int expected;
        // Printed only when the row fails, through the trace in the loop below.
        const char* why;
    };
    const Case cases[] = {
        {ERROR_NOT_SUPPORTED, WindowsCall::lock, ENOLCK, "no locks: the run goes on without"},
        {ERROR_INVALID_FUNCTION, WindowsCall::lock, ENOLCK, "no locks on this volume"},
        {ERROR_NOT_SUPPORTED, WindowsCall::other, ENOTSUP, "a rename or link refused"},
        {ERROR_INVALID_FUNCTION, WindowsCall::other, EINVAL, "hard links on FAT"},
        {ERROR_LOCK_VIOLATION, WindowsCall::lock, EWOULDBLOCK, "held by another editor"},
        {ERROR_WRITE_PROTECT, WindowsCall::other, EROFS, "a write-protected disk"},
        {ERROR_DISK_FULL, WindowsCall::other, ENOSPC, "a full disk"},
        {ERROR_HANDLE_DISK_FULL, WindowsCall::other, ENOSPC, "a full disk, by handle"},
        {ERROR_ACCESS_DENIED, WindowsCall::other, EACCES, "no right to it"},
        {ERROR_SHARING_VIOLATION, WindowsCall::other, EACCES, "open elsewhere"},
        {ERROR_FILE_NOT_FOUND, WindowsCall::other, ENOENT, "no such file"},
        {ERROR_PATH_NOT_FOUND, WindowsCall::other, ENOENT, "no such folder"},
        {ERROR_FILE_EXISTS, WindowsCall::other, EEXIST, "a creation that never replaces"},
        {ERROR_ALREADY_EXISTS, WindowsCall::other, EEXIST, "a rename that never replaces"},
        {ERROR_FILENAME_EXCED_RANGE, WindowsCall::other, ENAMETOOLONG, "a name too long"},
        {ERROR_NOT_SAME_DEVICE, WindowsCall::other, EXDEV, "another volume"},
        {ERROR_CRC, WindowsCall::other, EIO, "a failing disk"},
        {ERROR_NO_DATA, WindowsCall::other, EPIPE, "a pipe being closed"},
        {ERROR_BROKEN_PIPE, WindowsCall::other, EPIPE, "a pipe whose reader is gone"},
        {ERROR_PIPE_NOT_CONNECTED, WindowsCall::other, EPIPE, "Wine's closed pipe"},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, so one run shows
    // every wrong mapping.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(platform::errno_for(c.error, c.call), c.expected);
    }
}

// The whole name has to match, whatever its case: "fat32" is of the family, while "FAT3" and
// "FAT32 " with its trailing space are not. A prefix or trimmed comparison would fail those rows.
// An empty name falls to other.
TEST(WindowsErrors, FatFamilyByTheNameWindowsGivesTheFileSystem) {
    struct Case {
        const wchar_t* name;
        FileSystemFamily expected;
    };
    const Case cases[] = {
        {L"FAT", FileSystemFamily::fat},    {L"FAT32", FileSystemFamily::fat},
        {L"exFAT", FileSystemFamily::fat},  {L"EXFAT", FileSystemFamily::fat},
        {L"fat32", FileSystemFamily::fat},  {L"NTFS", FileSystemFamily::other},
        {L"ReFS", FileSystemFamily::other}, {L"CDFS", FileSystemFamily::other},
        {L"FAT3", FileSystemFamily::other}, {L"FAT32 ", FileSystemFamily::other},
        {L"", FileSystemFamily::other},
    };
    for (const Case& c : cases) {
        // Narrows each wide character to one char for the trace, which loses nothing because the
        // names in the table are all ASCII.
        SCOPED_TRACE(std::string(c.name, c.name + wcslen(c.name)));
        EXPECT_EQ(platform::file_system_family_named(c.name), c.expected);
    }
}

// The test's folder is on the system drive (NTFS on Windows; Wine says NTFS of every Unix
// folder, whatever it is), and a descriptor that is no file is of no family.
TEST(WindowsErrors, FamilyOfAnOpenFileIsAskedOfItsVolume) {
    ScopedTempDir dir;
    write_file("OC3.DAT", "data");
    files::FileOps files;
    const int fd = files.open("OC3.DAT", O_RDONLY);
    // Stops here on a failed open; going on would ask for the family of a negative descriptor,
    // which is the separate case at the end.
    ASSERT_GE(fd, 0);
    wchar_t name[MAX_PATH + 1] = {};
    // A null root means the root of the current directory, the same place the relative name
    // OC3.DAT was opened from, so both answers concern one volume.
    ASSERT_NE(
        GetVolumeInformationW(nullptr, nullptr, 0, nullptr, nullptr, nullptr, name, MAX_PATH + 1),
        0);
    // The expected family comes from the volume's own name instead of a fixed NTFS, so the test
    // also holds where the temporary folder is on FAT.
    EXPECT_EQ(files.file_system_family(fd), platform::file_system_family_named(name));
    files.close(fd);
    EXPECT_EQ(files.file_system_family(-1), FileSystemFamily::other);
}

}  // namespace
}  // namespace orbiconf::testing
