/*
 * Drives the page that gives each of the drives A to J a type, with scripted keys, and checks the
 * result in the session and on the screen. The page works out drive types from the ten disk map
 * bytes, lets the arrows change them, and on "+" writes them back to the disks that name those
 * drives. Scripts ending in "+" let the page finish, so the stored bytes can be checked; shorter
 * ones leave it waiting, so its screen can be read.
 */
#include "network/disk_definitions.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "network/network_fixtures.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using DiskMap = std::array<int, 10>;

// The disk map is bytes 15 to 24 of the configuration, one per disk. Entries left out of a DiskMap
// are 0, which means no drive.
void set_disk_map(Harness& h, const DiskMap& map) {
    for (int disk = 0; disk < 10; ++disk) {
        h.session->network.config.bytes[15 + static_cast<std::size_t>(disk)] =
            static_cast<std::uint8_t>(map[static_cast<std::size_t>(disk)]);
    }
}

DiskMap disk_map_of(const Harness& h) {
    DiskMap map{};
    for (int disk = 0; disk < 10; ++disk) {
        map[static_cast<std::size_t>(disk)] =
            h.session->network.config.bytes[15 + static_cast<std::size_t>(disk)];
    }
    return map;
}

DiskMap drive_types_of(const Harness& h) {
    DiskMap types{};
    for (std::size_t drive = 0; drive < 10; ++drive) {
        types[drive] = h.session->network.drive_types[drive].code;
    }
    return types;
}

// True when the page ended by itself, false when the keys ran out while it still waited for one.
bool run_page(Harness& h, const std::string& keys) {
    h.terminal.keys(keys);
    return h.run([&] { network::edit_disk_definitions(h.console, h.session->network); });
}

TEST(DiskDefinitions, KeysAndWhatReachesTheDiskMap) {
    struct Case {
        const char* what;
        DiskMap before;
        std::string keys;
        DiskMap after;
        DiskMap types;
    };
    const std::string R = kRight, L = kLeft, D = kDown, U = kUp;
    // In a valid code the low four bits are the drive, 1 for A to 10 for J, and the high bits its
    // type: none for floppy, 0x80 for hard disk, 0x40 for RAM. So 0x83 is hard disk C. Right from
    // SOUPLE on A goes 0x01, 0x81, 0x41, then 0, and left goes the other way round. When disks 1
    // and 5 hold 0x02 and 0x82, B takes 0x82 from the higher disk and "+" rewrites disk 1 to
    // match.
    const Case cases[] = {
        {"nothing changed",
         {0x83, 0x83, 0x01, 0x02, 0x44},
         "+",
         {0x83, 0x83, 0x01, 0x02, 0x44},
         {0x01, 0x02, 0x83, 0x44}},
        {"hard disk A made a floppy, for both its disks",
         {0x81, 0, 0, 0x81},
         L + "+",
         {0x01, 0, 0, 0x01},
         {0x01}},
        {"drive set to NUL: its disks have no drive",
         {0x02, 0, 0x02, 0x01},
         D + L + "+",
         {0, 0, 0, 0x01},
         {0x01}},
        {"two types for B: the higher disk wins",
         {0, 0x02, 0, 0, 0, 0x82},
         "+",
         {0, 0x82, 0, 0, 0, 0x82},
         {0, 0x82}},
        {"NUL SOUPLE DUR RAM NUL to the right", {0x01}, R + R + R + "+", {0}, {0}},
        {"left from NUL is RAM", {0x01}, L + L + "+", {0x41}, {0x41}},
        {"down from J is A", {0x01}, U + D + R + "+", {0x81}, {0x81}},
        {"up from A is J",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x0A},
         U + R + "+",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x8A},
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x8A}},
        {"up from F is E",
         {0, 0, 0, 0, 0x05},
         D + D + D + D + D + U + R + "+",
         {0, 0, 0, 0, 0x85},
         {0, 0, 0, 0, 0x85}},
        {"a drive no disk uses reaches nothing", {0x01}, D + D + R + "+", {0x01}, {0x01, 0, 0x03}},
        {"Q and other keys beep and stay", {0x01}, "QZ\r" + R + "+", {0x81}, {0x81}},
        {"codes that name no drive are kept and never taken",
         {0xC5, 0x3F, 0x4B, 0x40, 0xC0, 0x05},
         D + D + D + D + R + "+",
         {0xC5, 0x3F, 0x4B, 0x40, 0xC0, 0x85},
         {0, 0, 0, 0, 0x85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        set_disk_map(h, c.before);
        ASSERT_TRUE(run_page(h, c.keys));
        EXPECT_EQ(disk_map_of(h), c.after);
        // The types are checked beside the map because a type given to a drive that no disk names
        // exists only there: C becomes 0x03 while the map keeps its single 0x01.
        EXPECT_EQ(drive_types_of(h), c.types);
    }
}

TEST(DiskDefinitions, OnlyWrongKeysBeep) {
    Harness h;
    ASSERT_TRUE(run_page(h, "Q" + kRight + kDown + kUp + kLeft + "x+"));
    EXPECT_EQ(beeps(h), 2u);
}

TEST(DiskDefinitions, PageShowsEveryDriveWithItsType) {
    Harness h;
    set_disk_map(h, {0x83, 0x01, 0, 0, 0, 0, 0, 0x47, 0x0A});
    // With no keys the page is still waiting, so the screen shows it as first drawn.
    ASSERT_FALSE(run_page(h, ""));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                        Définition des disques MS/DOS");
    EXPECT_TRUE(screen->reverse_span(1, 24, 54));
    EXPECT_EQ(screen->trimmed_row(23), "Frappez [+] pour passer à la page suivante");
    struct Drive {
        int row, column;
        const char* letter;
        int highlight_first, highlight_last;  // the current word with its blanks
    };
    // Disk 0 names hard disk C, disk 1 floppy A, disk 7 RAM disk G, disk 8 floppy J.
    const Drive drives[] = {
        {8, 1, "A", 9 + 6, 9 + 13},      {10, 1, "B", 9, 9 + 4},    {12, 1, "C", 9 + 15, 9 + 19},
        {14, 1, "D", 9, 9 + 4},          {16, 1, "E", 9, 9 + 4},    {8, 41, "F", 49, 49 + 4},
        {10, 41, "G", 49 + 21, 49 + 25}, {12, 41, "H", 49, 49 + 4}, {14, 41, "I", 49, 49 + 4},
        {16, 41, "J", 49 + 6, 49 + 13},
    };

    for (const Drive& d : drives) {
        SCOPED_TRACE(d.letter);
        EXPECT_EQ(screen->text(d.row, d.column, 34),
                  std::string(" ") + d.letter + "  ***  NUL   SOUPLE   DUR   RAM ");
        EXPECT_TRUE(screen->reverse_span(d.row, d.column, d.column + 2));
        EXPECT_FALSE(screen->reverse(d.row, d.column + 3));
        EXPECT_TRUE(screen->reverse_span(d.row, d.highlight_first, d.highlight_last));
        // The cells on both sides must be plain, or a highlight that is too wide would pass.
        EXPECT_FALSE(screen->reverse(d.row, d.highlight_first - 1));
        EXPECT_FALSE(screen->reverse(d.row, d.highlight_last + 1));
    }
    // The cursor rests just after drive A's highlighted word.
    EXPECT_EQ(screen->cursor_row(), 8);
    EXPECT_EQ(screen->cursor_column(), 9 + 14);
}

// The selector saves the cursor right after the highlighted word and comes back there.
TEST(DiskDefinitions, CursorRestsAfterTheCurrentType) {
    struct Case {
        int code;  // disk 0 on drive A
        int column;
    };
    // Each column is one past the end of the highlighted word: RAM ends at 9 + 25, so the cursor
    // is at 9 + 26.
    const Case cases[] = {{0x00, 9 + 5}, {0x01, 9 + 14}, {0x81, 9 + 20}, {0x41, 9 + 26}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Harness h;
        set_disk_map(h, {c.code});
        ASSERT_FALSE(run_page(h, ""));
        auto screen = h.screen();
        EXPECT_EQ(screen->cursor_row(), 8);
        EXPECT_EQ(screen->cursor_column(), c.column);
    }
}

TEST(DiskDefinitions, DriveTypeFollowsTheCursor) {
    Harness h;
    // Five downs go from A through the left column to F, at the top of the right one. Two rights
    // then take it from NUL over SOUPLE to DUR.
    ASSERT_FALSE(run_page(h, kDown + kDown + kDown + kDown + kDown + kRight + kRight));
    auto screen = h.screen();
    // F is hard disk now; the cursor after DUR on F's row.
    EXPECT_TRUE(screen->reverse_span(8, 49 + 15, 49 + 19));
    EXPECT_EQ(screen->cursor_row(), 8);
    EXPECT_EQ(screen->cursor_column(), 49 + 20);
}

}  // namespace
}  // namespace orbiconf::testing
