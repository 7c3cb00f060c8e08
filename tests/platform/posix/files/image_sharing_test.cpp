// The system's answers about the other programs sharing an image, on real files: a read
// lease refused while a descriptor writes the file, and QEMU's byte-range locks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "platform/file_calls.hpp"
#include "support/harness.hpp"

namespace orbiconf::platform {
namespace {

using testing::ScopedTempDir;
using testing::write_file;

// Whether another open file description holds a lock over the byte that QEMU tests before
// it opens an image: 201 before writing, 101 before letting no one else write.
bool byte_locked(const std::string& path, off_t byte) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = byte;
    probe.l_len = 1;
    const bool asked = ::fcntl(fd, F_OFD_GETLK, &probe) == 0;
    ::close(fd);
    return asked && probe.l_type != F_UNLCK;
}

TEST(ImageSharing, WrittenElsewhereWhileAnyDescriptorWritesTheFile) {
    ScopedTempDir dir;
    const std::string image = dir.path() + "/disk.img";
    write_file(image, std::string(4096, '\0'));
    const int reader = ::open(image.c_str(), O_RDONLY);
    EXPECT_EQ(system_written_elsewhere(image.c_str()), 0);
    const int writer = ::open(image.c_str(), O_RDWR);
    ASSERT_GE(writer, 0);
    EXPECT_EQ(system_written_elsewhere(image.c_str()), 1);
    ::close(writer);
    EXPECT_EQ(system_written_elsewhere(image.c_str()), 0);
    ::close(reader);
    // A directory has no lease: the system cannot tell.
    EXPECT_EQ(system_written_elsewhere(dir.path().c_str()), -1);
    EXPECT_EQ(system_written_elsewhere((dir.path() + "/none.img").c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST(ImageSharing, ImageBytesLockedAsAWriterThatSharesNoWrite) {
    ScopedTempDir dir;
    const std::string image = dir.path() + "/disk.img";
    write_file(image, std::string(4096, '\0'));
    const int first = ::open(image.c_str(), O_RDWR);
    ASSERT_EQ(system_lock_image_bytes(first), 0);
    EXPECT_TRUE(byte_locked(image, 101));
    EXPECT_TRUE(byte_locked(image, 201));
    // Another open of the same file, as another program's, is turned away and keeps none.
    const int second = ::open(image.c_str(), O_RDWR);
    EXPECT_EQ(system_lock_image_bytes(second), -1);
    EXPECT_EQ(errno, EAGAIN);
    ::close(first);
    EXPECT_FALSE(byte_locked(image, 201));
    EXPECT_EQ(system_lock_image_bytes(second), 0);
    ::close(second);
    EXPECT_FALSE(byte_locked(image, 101));
}

TEST(ImageSharing, AnyOtherLockOnTheImageTurnsTheWriterAway) {
    ScopedTempDir dir;
    const std::string image = dir.path() + "/disk.img";
    write_file(image, std::string(4096, '\0'));
    // A program that locks its own bytes of the image the POSIX way.
    const int other = ::open(image.c_str(), O_RDWR);
    struct flock range {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 3584;
    range.l_len = 512;
    ASSERT_EQ(::fcntl(other, F_OFD_SETLK, &range), 0);
    const int fd = ::open(image.c_str(), O_RDWR);
    EXPECT_EQ(system_lock_image_bytes(fd), -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_FALSE(byte_locked(image, 201)) << "the locks taken are given back";
    ::close(other);
    ::close(fd);
}

TEST(ImageSharing, RegularFileHasNoLoopBackingFile) {
    ScopedTempDir dir;
    const std::string image = dir.path() + "/disk.img";
    write_file(image, "x");
    const int fd = ::open(image.c_str(), O_RDONLY);
    EXPECT_FALSE(system_loop_backing_file(fd));
    ::close(fd);
}

}  // namespace
}  // namespace orbiconf::platform
