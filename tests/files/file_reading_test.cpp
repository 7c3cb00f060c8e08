/*
 * Checks that files::read_fully gathers the full count over short and interrupted reads, returns
 * what is left at end of file, and returns -1 on a real error.
 */
#include "files/file_reading.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "support/faulty_file_ops.hpp"
#include "support/file_fixtures.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using Op = FaultyFileOps::Op;

TEST(FileReading, LoopsOnShortReadsAndInterrupts) {
    ScopedTempDir dir;
    const std::string bytes = pattern(20, 1);
    write_file("DATA", bytes);
    FaultyFileOps files;
    // With 3 bytes a transfer, 16 bytes take at least six good reads, and the interrupted second
    // call comes on top.
    files.limit_transfers(3);
    files.fail_call(Op::read, 2, EINTR);
    const int fd = ::open("DATA", O_RDONLY);
    ASSERT_GE(fd, 0);
    std::string buffer(32, '\0');
    EXPECT_EQ(files::read_fully(files, fd, buffer.data(), 16), 16);
    EXPECT_EQ(buffer.substr(0, 16), bytes.substr(0, 16));
    // At end of file the count is what was left.
    EXPECT_EQ(files::read_fully(files, fd, buffer.data(), 16), 4);
    // The first call consumed 16 of the 20 bytes, so these are the last 4.
    EXPECT_EQ(buffer.substr(0, 4), bytes.substr(16));
    ::close(fd);

    FaultyFileOps failing;
    failing.fail_call(Op::read, 1, EIO);
    const int again = ::open("DATA", O_RDONLY);
    EXPECT_EQ(files::read_fully(failing, again, buffer.data(), 16), -1);
    ::close(again);
}

}  // namespace
}  // namespace orbiconf::testing
