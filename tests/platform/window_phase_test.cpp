/*
 * Drives WindowPhase through sequences of window sizes and checks its phase, the repaint it asks
 * for and the message it hands out. update moves the phase between starting, running and too
 * small; an empty size stands for a window that could not be measured. size_message_update returns
 * an empty string while the message already written still holds. Tests of the start call
 * begin_start first; without it the object behaves as past its start.
 */
#include "platform/window_phase.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orbiconf::testing {
namespace {

using platform::WindowPhase;
using platform::WindowSize;

// kLarge is just large enough, kShort lacks one row, and kNarrow lacks one column although it has
// rows to spare.
constexpr WindowSize kLarge{80, 25};
constexpr WindowSize kShort{80, 24};
constexpr WindowSize kNarrow{79, 40};

bool offers_escape(const std::string& message) {
    // The literal is in two pieces because c is a hexadecimal digit: written together, \x89c would
    // be read as one escape.
    return message.find(
               "\xc3\x89"
               "chap") != std::string::npos;
}

TEST(WindowPhase, StartWaitsForAWindowLargeEnoughAndRepaintsNothing) {
    WindowPhase window;
    window.begin_start();
    window.update(kShort);
    EXPECT_TRUE(window.starting());
    window.update(kNarrow);
    EXPECT_TRUE(window.starting());
    window.update(kLarge);
    EXPECT_TRUE(window.running());
    window.end_start();
    EXPECT_FALSE(window.take_repaint());
}

TEST(WindowPhase, AWindowThatCannotBeMeasuredEndsTheStartAndKeepsAPhaseLater) {
    WindowPhase window;
    window.begin_start();
    // An unknown size must not hold up the start, so it counts as large enough here; after the
    // start it leaves the phase as it was.
    window.update(std::nullopt);
    EXPECT_TRUE(window.running());

    window.update(kShort);
    ASSERT_TRUE(window.too_small());
    window.update(std::nullopt);
    EXPECT_TRUE(window.too_small());
}

TEST(WindowPhase, AWindowThatShrinksAndGrowsAgainIsRepaintedOnce) {
    WindowPhase window;
    window.update(kNarrow);
    EXPECT_TRUE(window.too_small());
    EXPECT_FALSE(window.repaint_pending());
    window.update(kShort);
    EXPECT_TRUE(window.too_small());
    window.update(kLarge);
    EXPECT_TRUE(window.running());
    EXPECT_TRUE(window.take_repaint());
    // take_repaint clears the request as it returns it, whereas repaint_pending only looks.
    // Another update with a size that is still large enough does not raise it again.
    EXPECT_FALSE(window.take_repaint());
    window.update(kLarge);
    EXPECT_FALSE(window.repaint_pending());
}

TEST(WindowPhase, TheSizeMessageIsWrittenOncePerSizeAndAgainOnAFreshScreen) {
    WindowPhase window;
    window.begin_start();
    window.update(kShort);
    const std::string first = window.size_message_update(kShort);
    // rfind from position 0 matches only at the very beginning: the screen is cleared and the
    // cursor sent home before any text.
    EXPECT_EQ(first.rfind("\x1b[2J\x1b[H", 0), 0u);
    EXPECT_TRUE(offers_escape(first));
    EXPECT_EQ(window.size_message_update(kShort), "");
    EXPECT_EQ(window.size_message_update(std::nullopt), "");
    EXPECT_NE(window.size_message_update(kNarrow), "");

    window.screen_replaced();
    EXPECT_FALSE(window.repaint_pending());  // nothing drawn yet at start
    EXPECT_NE(window.size_message_update(kNarrow), "");
}

TEST(WindowPhase, OnceRunningTheMessageDoesNotOfferToLeaveAndAFreshScreenIsRepainted) {
    WindowPhase window;
    window.update(kShort);
    const std::string message = window.size_message_update(kShort);
    ASSERT_NE(message, "");
    EXPECT_FALSE(offers_escape(message));

    window.screen_replaced();
    EXPECT_TRUE(window.repaint_pending());
    EXPECT_NE(window.size_message_update(kShort), "");

    // Grown and shrunk again: the message comes back for the same size.
    window.update(kLarge);
    // Passing through a large enough size must make the earlier message count as gone; comparing
    // sizes alone would find kShort again and write nothing.
    window.update(kShort);
    EXPECT_NE(window.size_message_update(kShort), "");
}

}  // namespace
}  // namespace orbiconf::testing
