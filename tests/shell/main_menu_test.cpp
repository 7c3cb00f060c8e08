/*
 * Runs the main loop on a single scripted key, q, and expects it to return.
 */
#include "shell/main_menu.hpp"

#include <gtest/gtest.h>

#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

TEST(MainMenu, DrawsTheMenuAndEndsOnQ) {
    Harness h;
    h.terminal.keys("q");
    EXPECT_TRUE(h.run([&] { shell::run_main_loop(*h.session); }));
}

}  // namespace
}  // namespace orbiconf::testing
