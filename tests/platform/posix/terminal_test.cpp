#include "platform/posix/terminal.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace orbiconf::platform {
namespace {

// A seven-bit line with parity, as some serial terminals and old settings have it.
termios seven_bit_line() {
    termios line{};
    line.c_iflag = ICRNL | IXON | ISTRIP | INPCK | IGNPAR;
    line.c_oflag = OPOST | ONLCR;
    line.c_cflag = CS7 | PARENB | CREAD | B9600;
    line.c_lflag = ECHO | ICANON | IEXTEN | ISIG | ECHOE;
    line.c_cc[VMIN] = 4;
    line.c_cc[VTIME] = 2;
    line.c_cc[VINTR] = 3;
    return line;
}

TEST(RawModeSettings, EightBitsInNoEchoNoLineEditingSignalsKept) {
    const termios user = seven_bit_line();
    const termios raw = raw_mode_settings(user);
    EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(raw.c_iflag & (ISTRIP | INPCK | ICRNL | IXON), 0u);
    EXPECT_EQ(raw.c_lflag & (ECHO | ICANON | IEXTEN), 0u);
    EXPECT_NE(raw.c_lflag & ISIG, 0u);
    EXPECT_EQ(raw.c_oflag & OPOST, 0u);
    EXPECT_EQ(raw.c_cc[VMIN], 1);
    EXPECT_EQ(raw.c_cc[VTIME], 0);
    // What raw mode has no reason to touch stays the user's.
    EXPECT_NE(raw.c_iflag & IGNPAR, 0u);
    EXPECT_NE(raw.c_oflag & ONLCR, 0u);
    EXPECT_EQ(raw.c_cflag & ~static_cast<tcflag_t>(CSIZE),
              user.c_cflag & ~static_cast<tcflag_t>(CSIZE));
    EXPECT_NE(raw.c_lflag & ECHOE, 0u);
    EXPECT_EQ(raw.c_cc[VINTR], 3);
}

}  // namespace
}  // namespace orbiconf::platform
