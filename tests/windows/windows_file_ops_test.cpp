// The file seam on Windows, on the real file system: the safe save, the replacement of the
// file the editor holds open, creation that never replaces, the lock between two processes,
// the read-only attribute and the names Windows keeps for its devices.
#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_opening.hpp"
#include "files/file_ops.hpp"
#include "files/safe_creation.hpp"
#include "files/safe_save.hpp"
#include "platform/windows/text.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using files::FileHandle;
using files::FileOps;

DWORD attributes_of(const std::string& name) {
    return GetFileAttributesA(name.c_str());
}

bool save(FileOps& files, const std::string& name, std::size_t offset, const std::string& bytes,
          FileHandle* lock = nullptr) {
    return files::save_region(files, name, offset,
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                              lock);
}

TEST(WindowsFileOps, SaveLaysTheRegionOverTheFileAndLeavesNoTemporary) {
    ScopedTempDir dir;
    write_file("PRINTER.SYS", "0123456789");
    FileOps files;
    ASSERT_TRUE(save(files, "PRINTER.SYS", 4, "abc"));
    EXPECT_EQ(read_file("PRINTER.SYS"), "0123abc789");
    // Past the end, the file grows to hold the region, as a write there does on MS-DOS.
    ASSERT_TRUE(save(files, "PRINTER.SYS", 12, "Z"));
    EXPECT_EQ(read_file("PRINTER.SYS"), std::string("0123abc789\0\0Z", 13));
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
    // The temporary was hidden; the file that took its place is not.
    EXPECT_EQ(attributes_of("PRINTER.SYS") & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(WindowsFileOps, SaveReplacesTheFileTheEditorHoldsOpenAndLocked) {
    ScopedTempDir dir;
    write_file("XMENU.MO5", "hello world");
    FileOps files;
    const int fd = files::open_read_write(files, "xmenu.mo5");
    ASSERT_GE(fd, 0);
    FileHandle lock(files, fd);
    ASSERT_EQ(files.lock_exclusive(lock.get()), 0);
    ASSERT_TRUE(save(files, "XMENU.MO5", 2, "XYZ", &lock));
    EXPECT_EQ(read_file("XMENU.MO5"), "heXYZ world");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"XMENU.MO5"});
    // The lock moved to the new file: it is held, and a second save goes through it.
    ASSERT_TRUE(lock.is_open());
    ASSERT_TRUE(save(files, "XMENU.MO5", 0, "J", &lock));
    EXPECT_EQ(read_file("XMENU.MO5"), "JeXYZ world");
}

// No single failing call leaves anything but the old file or the new one, byte for byte, and
// no temporary; a save that says it is done has the new one. (A failure after the rename, in
// the directory's sync, leaves the new file and is still reported.)
TEST(WindowsFileOps, NoFailingCallSpoilsTheFileOrLeavesATemporary) {
    FaultyFileOps probe;
    {
        ScopedTempDir dir;
        write_file("OC3.DAT", "0123456789");
        ASSERT_TRUE(save(probe, "OC3.DAT", 3, "abc"));
    }
    for (int k = 1; k <= probe.total_calls(); ++k) {
        SCOPED_TRACE(probe.describe(k));
        ScopedTempDir dir;
        write_file("OC3.DAT", "0123456789");
        FaultyFileOps files;
        files.fail_any_call(k, EIO);
        const bool saved = save(files, "OC3.DAT", 3, "abc");
        const std::string content = read_file("OC3.DAT");
        EXPECT_TRUE(content == "0123456789" || content == "012abc6789") << content;
        if (saved) {
            EXPECT_EQ(content, "012abc6789");
        }
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"OC3.DAT"});
    }
}

// Where the old file cannot be replaced where it stands (here another program holds it open
// without letting it go), the rename says EBUSY and changes nothing, and the save writes in
// place instead; the old file is never moved aside, which leaves its name missing.
TEST(WindowsFileOps, ARenameThatCannotReplaceIsBusyAndChangesNothing) {
    ScopedTempDir dir;
    write_file("OC3.DAT", "old");
    write_file(".OC3.DAT.orbiconf-x", "new");
    FileOps files;
    HANDLE holder = CreateFileA("OC3.DAT", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    errno = 0;
    EXPECT_NE(files.rename(".OC3.DAT.orbiconf-x", "OC3.DAT"), 0);
    EXPECT_EQ(errno, EBUSY);
    CloseHandle(holder);
    EXPECT_EQ(read_file("OC3.DAT"), "old");
    EXPECT_EQ(read_file(".OC3.DAT.orbiconf-x"), "new");
    EXPECT_EQ(directory_listing("."), (std::vector<std::string>{".OC3.DAT.orbiconf-x", "OC3.DAT"}));
    // Any other failure is itself, not EBUSY.
    errno = 0;
    EXPECT_NE(files.rename("ABSENT.DAT", "OC3.DAT"), 0);
    EXPECT_EQ(errno, ENOENT);
    // Let go, the same rename replaces it.
    EXPECT_EQ(files.rename(".OC3.DAT.orbiconf-x", "OC3.DAT"), 0);
    EXPECT_EQ(read_file("OC3.DAT"), "new");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"OC3.DAT"});
}

// A FAT volume as the save sees it, over the real files: a file held open cannot be
// replaced (EBUSY, as under Wine), and, when told to, the first write at an offset into the
// data file lands with its first byte wrong though it says it is done, as a failing disk
// or driver may.
class FatVolume : public FileOps {
public:
    explicit FatVolume(bool garble) : garble_(garble) {}

    int open(const char* path, int flags, mode_t mode = 0) override {
        const int fd = FileOps::open(path, flags, mode);
        if (fd >= 0 && std::string(path).find(".orbiconf-") == std::string::npos) {
            data_files_.insert(fd);
        }
        return fd;
    }
    int close(int fd) override {
        data_files_.erase(fd);
        return FileOps::close(fd);
    }
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
        if (!garble_ || size == 0 || data_files_.count(fd) == 0) {
            return FileOps::pwrite(fd, buffer, size, offset);
        }
        garble_ = false;
        std::vector<std::uint8_t> wrong(static_cast<const std::uint8_t*>(buffer),
                                        static_cast<const std::uint8_t*>(buffer) + size);
        wrong[0] ^= 0xFF;
        return FileOps::pwrite(fd, wrong.data(), size, offset);
    }
    int rename(const char*, const char*) override {
        errno = EBUSY;
        return -1;
    }
    files::FileSystemFamily file_system_family(int) override {
        return files::FileSystemFamily::fat;
    }

private:
    bool garble_;
    std::set<int> data_files_;
};

// The editor holds the file locked while it saves. A save that says it is done has the new
// bytes; one that fails leaves the old ones, its length included, and nothing beside them.
TEST(WindowsFileOps, ASaveOnFatLeavesTheOldBytesOrTheNewOnes) {
    struct Case {
        const char* what;
        std::size_t offset;
        std::string bytes;
        std::string after;
        bool garble;
    };
    const Case cases[] = {
        {"inside", 3, "abc", "012abc6789", false},
        {"past the end", 12, "Z", std::string("0123456789\0\0Z", 13), false},
        {"inside, written wrong", 3, "abc", "012abc6789", true},
        {"past the end, written wrong", 12, "Z", std::string("0123456789\0\0Z", 13), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedTempDir dir;
        write_file("OC3.DAT", "0123456789");
        FatVolume files(c.garble);
        FileHandle lock(files, files::open_read_write(files, "OC3.DAT"));
        ASSERT_TRUE(lock.is_open());
        ASSERT_EQ(files.lock_exclusive(lock.get()), 0);
        const bool saved = save(files, "OC3.DAT", c.offset, c.bytes, &lock);
        lock.reset();
        // What was written wrong is read back wrong: never "done", the old bytes put back.
        if (c.garble) {
            EXPECT_FALSE(saved);
        }
        EXPECT_EQ(read_file("OC3.DAT"), saved ? c.after : "0123456789");
        EXPECT_EQ(directory_listing("."), std::vector<std::string>{"OC3.DAT"});
    }
}

TEST(WindowsFileOps, CreationNeverReplacesAFileWhateverItsCase) {
    ScopedTempDir dir;
    write_file("JEUX.MO5", "old");
    FileOps files;
    const auto outcome =
        files::create_file_with(files, "jeux.mo5", [](std::vector<std::uint8_t>& c) {
            c = {'n', 'e', 'w'};
            return true;
        });
    EXPECT_EQ(outcome, files::CreationOutcome::not_created);
    EXPECT_EQ(read_file("JEUX.MO5"), "old");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"JEUX.MO5"});
    // The call below it refuses an existing name by itself.
    write_file("new.tmp", "new");
    errno = 0;
    EXPECT_NE(files.rename_noreplace("new.tmp", "JEUX.MO5"), 0);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file("JEUX.MO5"), "old");
    EXPECT_EQ(read_file("new.tmp"), "new");
}

TEST(WindowsFileOps, CreationMakesTheFileComplete) {
    ScopedTempDir dir;
    FileOps files;
    const auto outcome =
        files::create_file_with(files, "Nouveau.MO5", [](std::vector<std::uint8_t>& c) {
            c = {'a', 'b'};
            return true;
        });
    EXPECT_EQ(outcome, files::CreationOutcome::created);
    EXPECT_EQ(read_file("Nouveau.MO5"), "ab");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"Nouveau.MO5"});
    EXPECT_EQ(attributes_of("Nouveau.MO5") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY), 0u);
}

// What a second editor, in another process, finds.
std::string lock_holder_says(const std::string& file, PROCESS_INFORMATION* keep = nullptr,
                             HANDLE* keep_input = nullptr) {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE output_read = nullptr;
    HANDLE output_write = nullptr;
    HANDLE input_read = nullptr;
    HANDLE input_write = nullptr;
    if (CreatePipe(&output_read, &output_write, &inherited, 0) == 0 ||
        CreatePipe(&input_read, &input_write, &inherited, 0) == 0) {
        return "no pipe";
    }
    SetHandleInformation(output_read, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(input_write, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input_read;
    startup.hStdOutput = output_write;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, MAX_PATH);
    std::string holder = module;
    holder = holder.substr(0, holder.find_last_of("\\/") + 1) + ORBICONF_LOCK_HOLDER;
    std::string command = "\"" + holder + "\" " + file;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    CloseHandle(output_write);
    CloseHandle(input_read);
    if (started == 0) return "not started";
    std::string said;
    char c = 0;
    DWORD n = 0;
    while (ReadFile(output_read, &c, 1, &n, nullptr) != 0 && n == 1 && c != '\n') {
        if (c != '\r') said += c;  // the holder's standard output is in text mode
    }
    CloseHandle(output_read);
    if (keep != nullptr) {
        *keep = process;
        *keep_input = input_write;
        return said;
    }
    CloseHandle(input_write);  // the holder ends
    WaitForSingleObject(process.hProcess, 10000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return said;
}

TEST(WindowsFileOps, TheLockKeepsASecondProcessOutAndFailsAtOnce) {
    ScopedTempDir dir;
    write_file("OC3.DAT", "data");
    FileOps files;
    {
        FileHandle lock(files, files::open_read_write(files, "OC3.DAT"));
        ASSERT_TRUE(lock.is_open());
        ASSERT_EQ(files.lock_exclusive(lock.get()), 0);
        EXPECT_EQ(lock_holder_says("OC3.DAT"), "busy");
        // The lock is on no byte of the data: the other process still reads the file.
        EXPECT_EQ(read_file("OC3.DAT"), "data");
        // Windows locks are mandatory (Wine does not enforce them on reads and writes, but
        // two handles' ranges clash there too): the first 4 GiB stay free to lock.
        HANDLE other = CreateFileA("OC3.DAT", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        OVERLAPPED start{};
        EXPECT_NE(LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                             MAXDWORD, 0, &start),
                  0)
            << GetLastError();
        CloseHandle(other);
    }
    // Closed, the lock is gone; now the other process holds it and this one is refused.
    PROCESS_INFORMATION holder{};
    HANDLE holder_input = nullptr;
    ASSERT_EQ(lock_holder_says("OC3.DAT", &holder, &holder_input), "locked");
    FileHandle second(files, files::open_read_write(files, "OC3.DAT"));
    ASSERT_TRUE(second.is_open());
    errno = 0;
    EXPECT_NE(files.lock_exclusive(second.get()), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    CloseHandle(holder_input);
    WaitForSingleObject(holder.hProcess, 10000);
    CloseHandle(holder.hProcess);
    CloseHandle(holder.hThread);
    EXPECT_EQ(files.lock_exclusive(second.get()), 0);
}

// The file seam with the real files below, seeing each temporary as the rename takes it.
class RenameWatcher : public FileOps {
public:
    int rename(const char* from, const char* to) override {
        attributes_before_rename.push_back(GetFileAttributesA(from));
        return FileOps::rename(from, to);
    }
    std::vector<DWORD> attributes_before_rename;
};

TEST(WindowsFileOps, TheProgramsOwnFilesAreHiddenAndTheSavedOneIsNot) {
    ScopedTempDir dir;
    write_file("PRINTER.SYS", "0123456789");
    RenameWatcher files;
    ASSERT_TRUE(save(files, "PRINTER.SYS", 0, "AB"));
    EXPECT_EQ(read_file("PRINTER.SYS"), "AB23456789");
    for (const DWORD attributes : files.attributes_before_rename) {
        ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
        EXPECT_NE(attributes & FILE_ATTRIBUTE_HIDDEN, 0u);
    }
    EXPECT_EQ(attributes_of("PRINTER.SYS") & FILE_ATTRIBUTE_HIDDEN, 0u);
    // Whatever way it is created, a file of the program's own (a dot name) is hidden; a
    // data file is not.
    struct Case {
        const char* name;
        int flags;
        bool hidden;
    };
    const Case cases[] = {
        {".PRINTER.SYS.orbiconf-journal", O_WRONLY | O_CREAT | O_EXCL, true},
        {".OC3.DAT.orbiconf-journal", O_RDWR | O_CREAT, true},
        {".NEUF.MO5.orbiconf-abc123", O_WRONLY | O_CREAT | O_EXCL, true},
        {"NEUF.MO5", O_WRONLY | O_CREAT | O_EXCL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = files.open(c.name, c.flags, 0600);
        ASSERT_GE(fd, 0);
        files.close(fd);
        EXPECT_EQ((attributes_of(c.name) & FILE_ATTRIBUTE_HIDDEN) != 0, c.hidden);
    }
}

// As on POSIX: pread and pwrite leave the position alone, ftruncate shrinks a file or grows
// it with zeros and leaves the position alone too.
TEST(WindowsFileOps, CallsAtAnOffsetAndTruncationKeepThePosition) {
    ScopedTempDir dir;
    write_file("OC3.DAT", "0123456789");
    FileOps files;
    const int fd = files.open("OC3.DAT", O_RDWR);
    ASSERT_GE(fd, 0);
    char bytes[4] = {};
    ASSERT_EQ(files.read(fd, bytes, 2), 2);
    ASSERT_EQ(files.pread(fd, bytes, 3, 6), 3);
    EXPECT_EQ(std::string(bytes, 3), "678");
    ASSERT_EQ(files.pwrite(fd, "AB", 2, 8), 2);
    ASSERT_EQ(files.read(fd, bytes, 1), 1);
    EXPECT_EQ(bytes[0], '2');
    EXPECT_EQ(files.pread(fd, bytes, 4, 10), 0);  // at the end: nothing, no error
    ASSERT_EQ(files.ftruncate(fd, 12), 0);
    ASSERT_EQ(files.write(fd, "w", 1), 1);
    ASSERT_EQ(files.ftruncate(fd, 12), 0);
    files.close(fd);
    EXPECT_EQ(read_file("OC3.DAT"), std::string("012w4567AB\0\0", 12));
    const int again = files.open("OC3.DAT", O_RDWR);
    ASSERT_GE(again, 0);
    ASSERT_EQ(files.ftruncate(again, 5), 0);
    errno = 0;
    EXPECT_NE(files.ftruncate(again, -1), 0);
    EXPECT_EQ(errno, EINVAL);
    files.close(again);
    EXPECT_EQ(read_file("OC3.DAT"), "012w4");
}

TEST(WindowsFileOps, ReadOnlyIsTheAttribute) {
    ScopedTempDir dir;
    write_file("PRINTER.SYS", "0123456789");
    ASSERT_NE(SetFileAttributesA("PRINTER.SYS", FILE_ATTRIBUTE_READONLY), 0);
    FileOps files;
    struct stat info {};
    ASSERT_EQ(files.stat("PRINTER.SYS", &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(info.st_mode & S_IWUSR, 0);
    errno = 0;
    EXPECT_LT(files::open_read_write(files, "PRINTER.SYS"), 0);
    EXPECT_FALSE(save(files, "PRINTER.SYS", 0, "X"));
    EXPECT_EQ(read_file("PRINTER.SYS"), "0123456789");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"PRINTER.SYS"});
    // Still read, as a reference file is.
    const int fd = files.open("PRINTER.SYS", O_RDONLY);
    ASSERT_GE(fd, 0);
    char first = 0;
    EXPECT_EQ(files.read(fd, &first, 1), 1);
    EXPECT_EQ(first, '0');
    files.close(fd);
    SetFileAttributesA("PRINTER.SYS", FILE_ATTRIBUTE_NORMAL);
}

// An image another program holds open for writing (an emulator with the disk mounted): an
// open that shares reading only is refused, which says so; readers alone do not.
TEST(WindowsFileOps, AFileAnotherHandleWritesIsWrittenElsewhere) {
    ScopedTempDir dir;
    write_file("DISK.IMG", std::string(4096, '\0'));
    FileOps files;
    EXPECT_EQ(files.written_elsewhere("DISK.IMG"), 0);
    const int reader = files.open("DISK.IMG", O_RDONLY);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(files.written_elsewhere("DISK.IMG"), 0);
    const int writer = files.open("DISK.IMG", O_RDWR);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(files.written_elsewhere("DISK.IMG"), 1);
    files.close(writer);
    EXPECT_EQ(files.written_elsewhere("DISK.IMG"), 0);
    files.close(reader);
    EXPECT_EQ(files.written_elsewhere("NONE.IMG"), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(WindowsFileOps, FchmodSetsAndClearsTheReadOnlyAttribute) {
    ScopedTempDir dir;
    write_file("A.DAT", "a");
    FileOps files;
    const int fd = files.open("A.DAT", O_RDWR);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(files.fchmod(fd, S_IRUSR), 0);
    files.close(fd);
    EXPECT_NE(attributes_of("A.DAT") & FILE_ATTRIBUTE_READONLY, 0u);
    SetFileAttributesA("A.DAT", FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFileOps, DeviceNamesAreRefusedWhereAFileWouldOpenOrBeCreated) {
    const char* reserved[] = {"CON",     "con",        "PRN",         "AUX",    "NUL",
                              "COM1",    "com9",       "LPT1",        "lpt9",   "CON.MO5",
                              "nul.dat", "PRN .SYS",   "sub/AUX.TO7", "A:LPT2", "CONIN$",
                              "conout$", "COM\xFD.DAT"};
    ScopedTempDir dir;
    write_file("real.mo5", "x");
    FileOps files;
    for (const char* name : reserved) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(platform::is_reserved_device_name(name));
        struct stat info {};
        errno = 0;
        EXPECT_NE(files.stat(name, &info), 0);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_LT(files.open(name, O_RDWR), 0);
        EXPECT_LT(files::open_read_write(files, name), 0);
        // To a creation, the name is taken: "Impossible de créer le fichier".
        errno = 0;
        EXPECT_LT(files.open(name, O_WRONLY | O_CREAT | O_EXCL, 0666), 0);
        EXPECT_EQ(errno, EEXIST);
        errno = 0;
        EXPECT_NE(files.rename_noreplace("real.mo5", name), 0);
        EXPECT_EQ(errno, EEXIST);
        // A name DOS keeps as well is refused as a device's; one only Windows keeps is taken.
        const bool dos_device = files::is_dos_device_name(files::split_name(name).base);
        EXPECT_EQ(
            files::create_file_with(files, name,
                                    [](std::vector<std::uint8_t>& c) {
                                        c = {'x'};
                                        return true;
                                    }),
            dos_device ? files::CreationOutcome::device_name : files::CreationOutcome::not_created);
    }
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"real.mo5"});
    const char* ordinary[] = {"CONS", "COM0", "COM10", "LPT", "NULL.DAT", "XCON", "COM1X.MO5"};
    for (const char* name : ordinary) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(platform::is_reserved_device_name(name));
    }
}

TEST(WindowsFileOps, NamesAreCodePage437Bytes) {
    ScopedTempDir dir;
    FileOps files;
    // "é" typed on the keyboard is 0x82 in code page 437.
    const std::string name = "Jeux\x82t\x82.MO5";
    const int fd = files.open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    ASSERT_GE(fd, 0);
    files.close(fd);
    EXPECT_NE(GetFileAttributesW(L"Jeux\u00e9t\u00e9.MO5"), INVALID_FILE_ATTRIBUTES);
    const auto entries = files.list_directory(".");
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(*entries, std::vector<std::string>{name});
}

}  // namespace
}  // namespace orbiconf::testing
