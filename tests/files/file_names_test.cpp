/*
 * Checks two rules on file names: which ones DOS would take for a device, and which existing file
 * a requested name stands for when case differs. The first needs only the string; the second looks
 * at real files in a temporary directory, through FileOps. When nothing matches, the requested
 * name comes back unchanged, so a result alone does not prove that the file exists.
 */
#include "files/file_names.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

TEST(FileNames, DosDeviceNamesWithAnyExtension) {
    // What counts is the part before the dot, with trailing spaces dropped: "AUX .DAT" is a
    // device, ".AUX" is not. Numbers stop at COM4 and LPT3, and a drive prefix is not removed, so
    // "A:AUX.DAT" is an ordinary name.
    const std::pair<const char*, bool> cases[] = {
        {"AUX", true},        {"aux.dat", true},    {"Con.MO5", true},    {"PRN.TO7", true},
        {"NUL", true},        {"COM1.DAT", true},   {"com4", true},       {"LPT1.MO5", true},
        {"lpt3.dat", true},   {"CLOCK$.DAT", true}, {"clock$", true},     {"AUX .DAT", true},
        {"AUX.", true},       {"COM5.DAT", false},  {"LPT4.DAT", false},  {"COM0", false},
        {"AUXI.DAT", false},  {"XAUX.DAT", false},  {"CLOCK.DAT", false}, {"CONFIG.SYS", false},
        {"NULL.DAT", false},  {"PRN1.DAT", false},  {".AUX", false},      {"", false},
        {"A:AUX.DAT", false}, {"COM", false},
    };
    for (const auto& [base, device] : cases) {
        SCOPED_TRACE(base);
        EXPECT_EQ(files::is_dos_device_name(base), device);
    }
}

TEST(FileNames, NamesMatchIgnoringAsciiCase) {
    struct Case {
        const char* why;
        std::vector<const char*> files;
        const char* name;
        const char* matched;
    };
    // In the byte order case, "OC3.dat" comes first because 'C' (0x43) sorts before 'c' (0x63).
    const Case cases[] = {
        {"exact name", {"PRINTER.SYS", "printer.sys"}, "PRINTER.SYS", "PRINTER.SYS"},
        {"other case", {"printer.sys"}, "PRINTER.SYS", "printer.sys"},
        {"first in byte order", {"oc3.dat", "Oc3.Dat", "OC3.dat"}, "OC3.DAT", "OC3.dat"},
        {"no such file", {"printer.sys"}, "OC3.DAT", "OC3.DAT"},
        {"same letters, longer name", {"printer.sys2"}, "PRINTER.SYS", "PRINTER.SYS"},
        {"drive prefix is part of the name", {"a:prog.mo5"}, "A:PROG.MO5", "a:prog.mo5"},
        {"only ASCII letters fold", {"caf\xc3\xa9.dat"}, "CAF\xc3\x89.DAT", "CAF\xc3\x89.DAT"},
        {"last component within its directory",
         {"printer.sys", "sub/Printer.Sys"},
         "sub/PRINTER.SYS",
         "sub/Printer.Sys"},
        {"directory part is not matched",
         {"sub/printer.sys"},
         "SUB/PRINTER.SYS",
         "SUB/PRINTER.SYS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A new directory for each case, so files left by one cannot match in the next.
        ScopedTempDir dir;
        for (const char* file : c.files) {
            const auto parent = std::filesystem::path(file).parent_path();
            if (!parent.empty()) std::filesystem::create_directories(parent);
            write_file(file, file);
        }
        files::FileOps files;
        EXPECT_EQ(files::match_file_name(files, c.name), c.matched);
    }
}

TEST(FileNames, ExactEntryWinsEvenWhenItCannotBeStatted) {
    ScopedTempDir dir;
    write_file("link.dat", "x");
    // The link's target does not exist, so a stat that follows it fails. A lookup relying on that
    // would pass over the exact entry and settle for link.dat.
    ASSERT_EQ(::symlink("nowhere", "LINK.DAT"), 0);
    files::FileOps files;
    EXPECT_EQ(files::match_file_name(files, "LINK.DAT"), "LINK.DAT");
}

}  // namespace
}  // namespace orbiconf::testing
