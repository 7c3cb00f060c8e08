/*
 * Checks how many bells BlindKeys::drop returns for bytes pushed earlier, and when it reports that
 * the user left. Each test passes its own millisecond times to push and drop, so none waits on a
 * real clock. A key counts as one bell however many bytes encode it.
 */
#include "platform/blind_keys.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orbiconf::platform {
namespace {

void push(BlindKeys& keys, const std::string& bytes, std::int64_t now) {
    keys.push(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), now);
}

TEST(BlindKeys, EachKeyIsOneBeepAndEscLeavesOnlyAtStart) {
    struct Case {
        const char* why;
        std::string bytes;
        bool starting;
        std::string bells;
        bool left;
    };
    const Case cases[] = {
        {"letters while running", "pq", false, "\a\a", false},
        {"an escape sequence is one key", "\x1b[6~p", false, "\a\a", false},
        {"Esc while running is a key like another", "\x1b", false, "\a", false},
        {"Esc at start leaves, after the keys before it", "p\x1b", true, "\a", true},
        {"a letter at start", "s", true, "\a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        BlindKeys keys;
        push(keys, c.bytes, 0);
        // A lone ESC is a key once its delay has passed.
        std::optional<std::int64_t> until;
        // The bytes arrive at 0 and are dropped exactly when a lone ESC falls due. At the start,
        // "p" then ESC gives one bell and left, with no bell for the ESC itself.
        const BlindKeys::Dropped dropped = keys.drop(c.starting, kLoneEscapeDelayMs, until);
        EXPECT_EQ(dropped.bells, c.bells);
        EXPECT_EQ(dropped.left, c.left);
    }
}

TEST(BlindKeys, ASequenceCutAcrossReadsIsOneKey) {
    BlindKeys keys;
    push(keys, "\x1b[", 0);
    std::optional<std::int64_t> until = 500;
    EXPECT_EQ(keys.drop(false, 10, until).bells, "");
    EXPECT_EQ(until, kLoneEscapeDelayMs);  // the cut sequence is due before the caller's time
    push(keys, "6~", 20);
    // The tail completes the key, so nothing is pending and no wake-up time may be set.
    std::optional<std::int64_t> none;
    EXPECT_EQ(keys.drop(false, 20, none).bells, "\a");
    EXPECT_FALSE(none.has_value());
}

}  // namespace
}  // namespace orbiconf::platform
