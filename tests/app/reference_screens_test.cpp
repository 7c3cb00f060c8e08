// The reference screens, as libvterm shows what the console writes: the same references
// are checked on the real binary in tmux (tests/tmux).
#include "support/reference_screens.hpp"

#include <gtest/gtest.h>

#include "app/main_menu.hpp"
#include "support/harness.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

// The screen once the keys have been read, the program waiting for the next one.
std::unique_ptr<VtermScreen> screen_after(const std::string& keys) {
    Harness h;
    h.terminal.keys(keys);
    EXPECT_FALSE(h.run([&] { app::run_main_loop(*h.session); }));
    return h.screen();
}

TEST(ReferenceScreens, MainMenu) {
    ScopedTempDir dir;
    EXPECT_TRUE(shows_main_menu(*screen_after("")));
}

TEST(ReferenceScreens, PrinterListAndTranscodingPage) {
    ScopedTempDir dir;
    write_file("printer.sys", reference_printer_file());
    EXPECT_TRUE(shows_screen(*screen_after(kKeysToPrinterList), printer_list_screen()));
    EXPECT_TRUE(shows_screen(*screen_after(kKeysToTranscodingPage), transcoding_page_screen()));
}

TEST(ReferenceScreens, LabelList) {
    ScopedTempDir dir;
    write_file("xmenu.mo5", reference_menu_file());
    EXPECT_TRUE(shows_screen(*screen_after(kKeysToLabelList), label_list_screen()));
}

TEST(ReferenceScreens, NetworkPage) {
    ScopedTempDir dir;
    write_file("oc3.dat", reference_network_file());
    EXPECT_TRUE(shows_screen(*screen_after(kKeysToNetworkPage), network_page_screen()));
}

}  // namespace
}  // namespace orbiconf::testing
