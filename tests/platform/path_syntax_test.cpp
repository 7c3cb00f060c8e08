/*
 * Checks how split_path cuts a path into a directory and a name under POSIX and under Windows
 * syntax. Each test sends a table of cases through expect_split, which compares both parts with
 * the expected text. Some inputs, such as A:OC3.DAT, stand in both tables, so the difference
 * between the two syntaxes shows in what is expected of them.
 */
#include "platform/path_syntax.hpp"

#include <gtest/gtest.h>

namespace orbiconf::platform {
namespace {

struct Case {
    const char* path;
    const char* directory;
    const char* name;
};

void expect_split(PathSyntax syntax, const Case& c) {
    // Both tables go through the same two checks, so a failure needs the path to tell which row it
    // came from.
    SCOPED_TRACE(c.path);
    const PathParts parts = split_path(c.path, syntax);
    EXPECT_EQ(parts.directory, c.directory);
    EXPECT_EQ(parts.name, c.name);
}

TEST(PathSyntax, PosixSeparatesAtSlashesAlone) {
    const Case cases[] = {
        {"OC3.DAT", "", "OC3.DAT"},
        {"salle1/OC3.DAT", "salle1", "OC3.DAT"},
        {"/OC3.DAT", "/", "OC3.DAT"},
        {"/srv/orbi/salle1/OC3.DAT", "/srv/orbi/salle1", "OC3.DAT"},
        {"salle1/", "salle1", ""},
        // A backslash and a colon are characters of a name.
        {"salle1\\PRINTER.SYS", "", "salle1\\PRINTER.SYS"},
        {"A:OC3.DAT", "", "A:OC3.DAT"},
        {"a\\b/C:\\OC3.DAT", "a\\b", "C:\\OC3.DAT"},
    };
    for (const Case& c : cases) expect_split(PathSyntax::posix, c);
}

TEST(PathSyntax, WindowsSeparatesAtBothSlashesAfterADriveOrAShare) {
    const Case cases[] = {
        {"OC3.DAT", "", "OC3.DAT"},
        {"salle1\\PRINTER.SYS", "salle1", "PRINTER.SYS"},
        {"salle1/PRINTER.SYS", "salle1", "PRINTER.SYS"},
        {"salle1\\sous/OC3.DAT", "salle1\\sous", "OC3.DAT"},
        {"C:\\ORBI\\SALLE1\\OC3.DAT", "C:\\ORBI\\SALLE1", "OC3.DAT"},
        {"C:\\OC3.DAT", "C:\\", "OC3.DAT"},
        {"c:/OC3.DAT", "c:/", "OC3.DAT"},
        {"A:OC3.DAT", "A:", "OC3.DAT"},
        {"A:salle1\\OC3.DAT", "A:salle1", "OC3.DAT"},
        {"\\OC3.DAT", "\\", "OC3.DAT"},
        {"\\\\serveur\\partage\\OC3.DAT", "\\\\serveur\\partage\\", "OC3.DAT"},
        {"\\\\serveur\\partage\\ORBI\\OC3.DAT", "\\\\serveur\\partage\\ORBI", "OC3.DAT"},
        {"C:\\Mes documents\\salle 1\\Printer.Sys", "C:\\Mes documents\\salle 1", "Printer.Sys"},
        // A colon past the start names no drive.
        {"salle1\\A:OC3.DAT", "salle1", "A:OC3.DAT"},
        {"1:OC3.DAT", "", "1:OC3.DAT"},
    };
    for (const Case& c : cases) expect_split(PathSyntax::windows, c);
}

}  // namespace
}  // namespace orbiconf::platform
