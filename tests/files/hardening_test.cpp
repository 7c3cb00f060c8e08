// The file layer against what a server's disk can do to it: every failure of a creation,
// a full file system, a save killed halfway, the temporaries such a save leaves, and the
// in-memory file system the fuzz targets run on.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_opening.hpp"
#include "files/safe_save.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_creation.hpp"
#include "support/harness.hpp"
#include "support/memory_file_ops.hpp"
#include "support/save_faults.hpp"

namespace orbiconf::testing {
namespace {

// Byte i is (i * 7 + seed * 13) modulo 256: seed 1 starts 13, 20, 27 and seed 2 starts 26, 33, 40.
// The small seeds used here differ at every position, so a single old byte among new ones shows in
// a comparison.
std::string pattern(std::size_t n, unsigned seed) {
    std::string bytes(n, '\0');
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<char>((i * 7 + seed * 13) & 0xFF);
    return bytes;
}

// Gives a view into the string, not a copy: the string must outlive the use of the pointer and
// must not be resized meanwhile.
const std::uint8_t* data(const std::string& bytes) {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

// The region is laid at offset 0 and no lock handle is passed, so a caller that needs the lock
// handed over calls files::save_region itself.
bool save(files::FileOps& files, const std::string& name, const std::string& region) {
    return files::save_region(files, name, 0, data(region), region.size());
}

TEST(CreationFaults, EachFailureLeavesNoFileOrTheWholeFile) {
    const std::string bytes = pattern(732, 5);
    for (const InjectedFailure& failure : injected_failures()) {
        SCOPED_TRACE(failure.name);
        ScopedTempDir dir;
        FaultyFileOps files;
        // Armed before the creation, so the failure strikes inside create_file_holding and not in
        // the set-up of the directory.
        failure.arm(files);
        const bool created = create_file_holding(files, "NEW.DAT", data(bytes), 732);
        // Checked in both directions: a failure that should be survived must not refuse the
        // creation, and one that should refuse it must not be reported as success.
        EXPECT_EQ(created, failure.create_completes);
        const auto listing = directory_listing(".");
        // The whole directory is compared, not just the new name, so a temporary left behind fails
        // the test on either branch.
        if (failure.create_completes) {
            EXPECT_EQ(listing, std::vector<std::string>{"NEW.DAT"});
            EXPECT_EQ(read_file("NEW.DAT"), bytes);
        } else {
            EXPECT_TRUE(listing.empty());
        }
        report_outcome("creation of a new file", failure.name,
                       std::string(created ? "created, whole" : "refused, no file") +
                           (listing.size() <= 1 ? ", no temporary" : ", TEMPORARY LEFT"));
    }
}

// A tmpfs of a few pages, mounted for the life of the object (root only).
class SmallFileSystem {
public:
    SmallFileSystem() : path_(dir_.path() + "/small") {
        ::mkdir(path_.c_str(), 0755);
        // A refused mount is recorded and not treated as an error, because an ordinary user may
        // not mount. The size of 64k is 16 pages of 4 KiB, so filling it takes few writes.
        mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
        if (!mounted_) error_ = std::strerror(errno);
    }
    // The test makes the mount its current directory, so the destructor steps back out before
    // detaching it. MNT_DETACH lets the unmount go through even if something on it is still in
    // use.
    ~SmallFileSystem() {
        if (::chdir(dir_.path().c_str()) == 0 && mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    // Not copyable: a copy's destructor would unmount the same path a second time.
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    // Declared before path_, which is built from it. Members are destroyed after the destructor's
    // body, so the directory goes only once the unmount has been attempted.
    ScopedTempDir dir_;
    std::string path_;
    bool mounted_ = false;
    std::string error_;
};

// Fills the current directory's file system until a write fails for want of room.
bool fill_file_system() {
    const int fd = ::open("filler", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const std::string block(4096, 'x');
    // A write that takes only part of a block counts as progress. The loop ends at the first write
    // that fails outright, and the filler stays on disk to keep the file system full.
    for (;;) {
        const ssize_t n = ::write(fd, block.data(), block.size());
        if (n < 0) {
            // errno is looked at before the close, which may change it. An error other than ENOSPC
            // returns false, since the disk is then not known to be full.
            const bool full = errno == ENOSPC;
            ::close(fd);
            return full;
        }
    }
}

TEST(FullDisk, SaveAndCreationIntoAFullFileSystemLeaveEverythingAsItWas) {
    SmallFileSystem small;
    if (!small.mounted()) {
        GTEST_SKIP() << "no small file system to fill (mount of a 64 KiB tmpfs: " << small.error()
                     << "); run the tests as root to include this case";
    }
    // From here the relative names below lie on the small file system.
    ASSERT_EQ(::chdir(small.path().c_str()), 0);
    const std::string old_bytes = pattern(1024, 1);
    // Written before the filler, while there is still room for the old content.
    write_file("PRINTER.SYS", old_bytes);
    ASSERT_TRUE(fill_file_system());

    files::FileOps files;
    // Cleared so that the ENOSPC checked below comes from the save and not from the filling.
    errno = 0;
    EXPECT_FALSE(save(files, "PRINTER.SYS", pattern(1024, 2)));
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_EQ(read_file("PRINTER.SYS"), old_bytes);
    const std::string bytes = pattern(732, 3);
    EXPECT_FALSE(create_file_holding(files, "NEW.DAT", data(bytes), bytes.size()));
    // The exact listing rules out both NEW.DAT and a temporary of either attempt; the filler
    // belongs there.
    EXPECT_EQ(directory_listing("."), (std::vector<std::string>{"PRINTER.SYS", "filler"}));
    report_outcome("PRINTER.SYS save, real full tmpfs", "ENOSPC from the disk",
                   "failure, file as before, no temporary");
    report_outcome("creation of a new file, real full tmpfs", "ENOSPC from the disk",
                   "refused, no file, no temporary");
}

// Kills the process in the middle of writing the temporary, as SIGKILL or a power cut
// would: what such a save leaves behind.
class KilledDuringWrite : public files::FileOps {
public:
    // Half of the requested bytes reach the file, 512 of a 1024-byte write, and then the process
    // dies. SIGKILL cannot be caught, so no cleanup of the save runs after it.
    ssize_t write(int fd, const void* buffer, size_t size) override {
        const ssize_t n = files::FileOps::write(fd, buffer, size / 2);
        ::kill(::getpid(), SIGKILL);
        return n;
    }
};

// Finds names such as ".printer.sys.orbiconf-a1B2c3". Searching backwards from position 0 makes
// rfind a test of the prefix alone. The comparison is case-sensitive, so the name must be spelled
// as in the directory entry.
std::vector<std::string> stale_temporaries(const std::string& name) {
    std::vector<std::string> found;
    for (const std::string& entry : directory_listing(".")) {
        if (entry.rfind("." + name + ".orbiconf-", 0) == 0) found.push_back(entry);
    }
    return found;
}

TEST(StaleTemporaries, AKilledSaveLeavesTheFileWholeAndItsTemporaryHidesNothing) {
    ScopedTempDir dir;
    const std::string old_bytes = pattern(1024, 1);
    write_file("printer.sys", old_bytes);
    // The save runs in a child process because the kill would otherwise end the test program
    // itself.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        KilledDuringWrite files;
        (void)save(files, "PRINTER.SYS", pattern(1024, 2));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Proves that the save got as far as a write: had it returned earlier, the child would have
    // exited with 0 and no signal.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    const auto stale = stale_temporaries("printer.sys");
    ASSERT_EQ(stale.size(), 1u) << "the kill left no temporary: nothing to check";
    EXPECT_EQ(read_file("printer.sys"), old_bytes);

    files::FileOps files;
    // The name still finds the real file, in any case, and the next save works.
    EXPECT_EQ(files::match_file_name(files, "PRINTER.SYS"), "printer.sys");
    const std::string new_bytes = pattern(1024, 3);
    EXPECT_TRUE(save(files, "PRINTER.SYS", new_bytes));
    EXPECT_EQ(read_file("printer.sys"), new_bytes);
    // The same single entry as before: the second save has removed its own temporary and left the
    // killed run's alone.
    EXPECT_EQ(stale_temporaries("printer.sys"), stale);  // another run's may still be in use
}

TEST(StaleTemporaries, ATemporaryAloneIsNoFileOfThatName) {
    struct Case {
        const char* stale;
        const char* name;  // looked up, opened and created
    };
    // The letter case differs between leftover and name in the first two cases, so a match that
    // ignores case is tried as well as an exact one.
    const Case cases[] = {
        {".oc3.dat.orbiconf-a1B2c3", "OC3.DAT"},  // the reference of the network files
        {".XMENU.MO5.orbiconf-zzzzzz", "xmenu.mo5"},
        {".NEW.DAT.orbiconf-000000", "NEW.DAT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stale);
        ScopedTempDir dir;
        write_file(c.stale, "stale bytes");
        files::FileOps files;
        // With no file to match, the name comes back exactly as it was asked for.
        EXPECT_EQ(files::match_file_name(files, c.name), c.name);
        EXPECT_LT(files::open_read_write(files, c.name), 0);
        const std::string bytes = pattern(100, 4);
        // The case-insensitive existence check of a creation does not see it either.
        EXPECT_TRUE(create_file_holding(files, c.name, data(bytes), bytes.size()));
        EXPECT_EQ(read_file(c.name), bytes);
        EXPECT_EQ(read_file(c.stale), "stale bytes");
    }
}

TEST(MemoryFileOps, SaveByRenameMovesTheLockToTheNewFile) {
    MemoryFileOps memory("/server");
    ASSERT_TRUE(memory.put_file("PRINTER.SYS", std::vector<std::uint8_t>(1024, 1)));
    const int first = files::open_read_write(memory, "printer.sys");
    ASSERT_GE(first, 0);
    // Keeps the first descriptor open on the old file throughout the save, so that its lock and
    // the new file's exist side by side.
    files::FileHandle held(memory, first);
    ASSERT_EQ(memory.lock_exclusive(first), 0);
    const int second = memory.open("/server/PRINTER.SYS", O_RDONLY);
    // The lock belongs to the open descriptor and not to the process, so a second open in the same
    // test is refused.
    EXPECT_NE(memory.lock_exclusive(second), 0);
    EXPECT_EQ(errno, EWOULDBLOCK);
    memory.close(second);

    // Starts empty: the save is given no lock to release, yet must fill this handle with a lock on
    // the new file.
    files::FileHandle moved;
    const std::vector<std::uint8_t> region(1024, 2);
    ASSERT_TRUE(files::save_region(memory, "printer.sys", 0, region.data(), region.size(), &moved));
    ASSERT_TRUE(moved.is_open());
    held.reset();  // the old file's lock goes; the new file's stays
    const int third = memory.open("PRINTER.SYS", O_RDONLY);
    EXPECT_NE(memory.lock_exclusive(third), 0);
    memory.close(third);
    moved.reset();
    // Once the moved handle is released the lock can be taken, which shows that this handle was
    // what held it.
    const int fourth = memory.open("PRINTER.SYS", O_RDONLY);
    EXPECT_EQ(memory.lock_exclusive(fourth), 0);
    memory.close(fourth);

    EXPECT_EQ(memory.contents("/server/PRINTER.SYS"), region);
    EXPECT_EQ(memory.all_paths(),
              (std::vector<std::string>{"/", "/server", "/server/PRINTER.SYS"}));
    EXPECT_EQ(memory.open_descriptors(), 0);
}

TEST(MemoryFileOps, NothingAppearsOutsideTheWritableDirectory) {
    MemoryFileOps memory("/scratch");
    const std::vector<std::uint8_t> bytes(10, 7);
    EXPECT_FALSE(create_file_holding(memory, "/OUT.DAT", bytes.data(), bytes.size()));
    EXPECT_FALSE(create_file_holding(memory, "../OUT.DAT", bytes.data(), bytes.size()));
    // No directory "sub" to step out of.
    EXPECT_FALSE(create_file_holding(memory, "sub/../IN.DAT", bytes.data(), bytes.size()));
    EXPECT_TRUE(create_file_holding(memory, "./IN.DAT", bytes.data(), bytes.size()));
    EXPECT_EQ(memory.all_paths(), (std::vector<std::string>{"/", "/scratch", "/scratch/IN.DAT"}));
    // The slash at the end of the prefix matters: a sibling such as "/scratch2/OUT.DAT" would not
    // pass.
    for (const std::string& path : memory.changed_paths()) {
        EXPECT_EQ(path.rfind("/scratch/", 0), 0u) << path;
    }
    // Read-only files are refused for writing, as the MS-DOS attribute.
    ASSERT_TRUE(memory.put_file("RO.DAT", bytes, 0444));
    EXPECT_LT(files::open_read_write(memory, "ro.dat"), 0);
    // Checked apart from the open above, because replacing a file by rename needs no write
    // permission on the file itself under POSIX.
    EXPECT_FALSE(files::save_region(memory, "RO.DAT", 0, bytes.data(), bytes.size()));
    EXPECT_EQ(memory.contents("RO.DAT"), bytes);
}

}  // namespace
}  // namespace orbiconf::testing
