// The family of a real file system, told from an open file: an ordinary directory, and a
// FAT image mounted through fusefat where this machine can.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "files/file_handle.hpp"
#include "files/file_ops.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using files::FileSystemFamily;

FileSystemFamily family_of(files::FileOps& files, const std::string& path) {
    files::FileHandle file(files, files.open(path.c_str(), O_RDONLY));
    EXPECT_TRUE(file.is_open()) << path;
    return files.file_system_family(file.get());
}

TEST(FileSystemFamily, AnOrdinaryDirectoryIsNoFat) {
    ScopedTempDir dir;
    write_file("PRINTER.SYS", "x");
    files::FileOps files;
    EXPECT_EQ(family_of(files, "PRINTER.SYS"), FileSystemFamily::other);
    EXPECT_EQ(family_of(files, "."), FileSystemFamily::other);
    // Not from the name: a directory called like a mount point is what holds it.
    ASSERT_EQ(::mkdir("fuse.fusefat", 0755), 0);
    write_file("fuse.fusefat/OC3.DAT", "x");
    EXPECT_EQ(family_of(files, "fuse.fusefat/OC3.DAT"), FileSystemFamily::other);
}

// A FAT image through fusefat: a FAT that gives the files it creates no DOS name.
TEST(FileSystemFamily, FusefatIsAFatWithoutDosNames) {
    ScopedTempDir dir;
    ASSERT_EQ(::mkdir("mnt", 0755), 0);
    if (std::system("mkfs.vfat -C fat.img 4096 >/dev/null 2>&1 && "
                    "fusefat -o rw+ fat.img mnt >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "no FAT image can be mounted through fusefat here";
    }
    files::FileOps files;
    write_file("mnt/OC3.DAT", "x");
    const FileSystemFamily file_family = family_of(files, "mnt/OC3.DAT");
    const FileSystemFamily directory_family = family_of(files, "mnt");
    (void)std::system("fusermount -u mnt >/dev/null 2>&1 || fusermount -uz mnt >/dev/null 2>&1");
    EXPECT_EQ(file_family, FileSystemFamily::fat_without_dos_names);
    EXPECT_EQ(directory_family, FileSystemFamily::fat_without_dos_names);
}

}  // namespace
}  // namespace orbiconf::testing
