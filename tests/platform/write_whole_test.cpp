/*
 * Checks write_whole, which calls a write function until a given number of bytes is taken or a
 * call fails. The function is told how many bytes are done and answers like the system's write:
 * the count taken, or -1 with errno set. Here a lambda plays back the answers of a Case and
 * gathers the bytes it takes, so the result, the bytes, the number of calls and errno can be
 * compared.
 */
#include "platform/write_whole.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace orbiconf::platform {
namespace {

// One answer of a scripted write: how many bytes it takes (at most what is asked), or -1
// with the errno it leaves.
struct Answer {
    ssize_t taken;
    int error = 0;
};

struct Case {
    const char* name;
    std::vector<Answer> answers;
    bool whole;
    std::string written;
    int error;  // errno after a failure
};

TEST(WriteWhole, GoesOnAfterShortWritesAndEintrAndStopsOnAFailure) {
    const std::string text = "0123456789";
    const Case cases[] = {
        {"one write", {{10}}, true, "0123456789", 0},
        {"short writes go on from where they stopped", {{3}, {4}, {3}}, true, "0123456789", 0},
        {"EINTR is tried again", {{2}, {-1, EINTR}, {-1, EINTR}, {8}}, true, "0123456789", 0},
        {"a failure keeps its errno", {{4}, {-1, ENOSPC}}, false, "0123", ENOSPC},
        {"EAGAIN is a failure", {{-1, EAGAIN}}, false, "", EAGAIN},
        {"a write that takes nothing fails with EIO", {{5}, {0}}, false, "01234", EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string written;
        std::size_t call = 0;
        errno = 0;
        const bool whole = write_whole(text.size(), [&](std::size_t done) -> ssize_t {
            EXPECT_EQ(done, written.size());  // each call starts after what was taken
            // One call too many fails the test without reading past the answers. It sets EIO
            // because an EINTR left in errno would be tried again without end.
            if (call >= c.answers.size()) {
                ADD_FAILURE() << "called again after the script ended";
                errno = EIO;
                return -1;
            }
            const Answer answer = c.answers[call++];
            if (answer.taken < 0) {
                errno = answer.error;
                return -1;
            }
            const auto size = std::min(static_cast<std::size_t>(answer.taken), text.size() - done);
            written += text.substr(done, size);
            return static_cast<ssize_t>(size);
        });
        // errno is copied at once, since the checks below may change it. It is compared only after
        // a failure, because a success may leave an earlier EINTR behind.
        const int error = errno;
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(written, c.written);
        // No answer may be left over: 2 bytes, EINTR twice, then 8 bytes make four calls, with
        // done at 0, 2, 2 and 2.
        EXPECT_EQ(call, c.answers.size());
        if (!c.whole) {
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(WriteWhole, NothingToWriteMakesNoCall) {
    bool called = false;
    EXPECT_TRUE(write_whole(0, [&](std::size_t) -> ssize_t {
        called = true;
        return -1;
    }));
    EXPECT_FALSE(called);
}

}  // namespace
}  // namespace orbiconf::platform
