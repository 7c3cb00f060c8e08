/*
 * Checks how the operand of the command line is turned into a starting point: which editor opens,
 * in which directory, on which file name and for which machine. Each test runs resolve_operand
 * over a table of operands inside a fresh temporary directory, because the answer depends on which
 * directories exist there. Accepted operands are compared field by field, refused ones by their
 * exact message. The last test picks its table by the path syntax of the system it is built for.
 */
#include "app/start_point.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_syntax.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using app::StartPoint;
using Editor = StartPoint::Editor;

TEST(StartPoint, OperandsThatStartAnEditor) {
    struct Case {
        const char* operand;
        Editor editor;
        const char* directory;
        const char* name;
        // Left out of most rows: mo5 is expected unless the extension is .to7, even for editors
        // other than the label editor.
        services::Machine machine = services::Machine::mo5;
    };
    // The directory keeps the operand's spelling ("salle/" and "salle/." are not tidied), while
    // the file name is put in capitals. The separator before a file name belongs to neither part.
    // The name abcdefghijkl.dat has 12 + 4 = 16 characters, the longest accepted.
    const Case cases[] = {
        {"", Editor::main_menu, "", ""},
        {"salle", Editor::main_menu, "salle", ""},
        {"salle/", Editor::main_menu, "salle/", ""},
        // A directory whose name looks like a data file is still a directory.
        {"archive.dat", Editor::main_menu, "archive.dat", ""},
        {"printer.sys", Editor::printers, "", "PRINTER.SYS"},
        {"salle/Printer.Sys", Editor::printers, "salle", "PRINTER.SYS"},
        {"xmenu.mo5", Editor::labels, "", "XMENU.MO5"},
        {"salle/jeux.to7", Editor::labels, "salle", "JEUX.TO7", services::Machine::to7},
        {"oc3.dat", Editor::network, "", "OC3.DAT"},
        {"salle/./salle2.DAT", Editor::network, "salle/.", "SALLE2.DAT"},
        {"abcdefghijkl.dat", Editor::network, "", "ABCDEFGHIJKL.DAT"},
    };
    ScopedTempDir dir;
    // Only the two directories are made. None of the data files named in the table exists, so a
    // missing file must still start its editor.
    ASSERT_TRUE(std::filesystem::create_directory("salle"));
    ASSERT_TRUE(std::filesystem::create_directory("archive.dat"));
    files::FileOps files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        const app::ResolvedOperand resolved = app::resolve_operand(files, c.operand);
        ASSERT_TRUE(resolved.ok) << resolved.error;
        EXPECT_EQ(resolved.start.editor, c.editor);
        EXPECT_EQ(resolved.start.directory, c.directory);
        EXPECT_EQ(resolved.start.name, c.name);
        EXPECT_EQ(resolved.start.machine, c.machine);
    }
}

TEST(StartPoint, OtherOperandsAreFaults) {
    struct Case {
        const char* operand;
        const char* error;
    };
    // A good file name in an absent directory gets the message about the directory, but "missing/"
    // has no file name after the slash and gets the general one. The last name has 13 + 4 = 17
    // characters, one over the limit.
    const Case cases[] = {
        {"notes.txt",
         "orbiconf: \xc2\xab notes.txt \xc2\xbb n'est ni un r\xc3\xa9pertoire ni un fichier "
         "PRINTER.SYS, .MO5, .TO7 ou .DAT"},
        // Only the first dot counts, as at the name dialogue.
        {"a.b.mo5",
         "orbiconf: \xc2\xab a.b.mo5 \xc2\xbb n'est ni un r\xc3\xa9pertoire ni un fichier "
         "PRINTER.SYS, .MO5, .TO7 ou .DAT"},
        {"missing/",
         "orbiconf: \xc2\xab missing/ \xc2\xbb n'est ni un r\xc3\xa9pertoire ni un fichier "
         "PRINTER.SYS, .MO5, .TO7 ou .DAT"},
        {"ailleurs/oc3.dat", "orbiconf: r\xc3\xa9pertoire introuvable \xc2\xab ailleurs \xc2\xbb"},
        {"abcdefghijklm.dat",
         "orbiconf: nom de fichier trop long (16 caract\xc3\xa8res au plus) \xc2\xab "
         "abcdefghijklm.dat \xc2\xbb"},
    };
    ScopedTempDir dir;
    files::FileOps files;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        const app::ResolvedOperand resolved = app::resolve_operand(files, c.operand);
        EXPECT_FALSE(resolved.ok);
        EXPECT_EQ(resolved.error, c.error);
    }
}

// Windows writes a path with backslashes, a drive or a share; elsewhere a backslash is a
// character of the name.
TEST(StartPoint, OperandsAsThisSystemWritesThem) {
    ScopedTempDir dir;
    // Both levels exist on every system, so a backslash wrongly taken as a separator shows up as a
    // wrong directory and name, not as a directory that cannot be found.
    ASSERT_TRUE(std::filesystem::create_directories("salle 1/sous"));
    files::FileOps files;
    struct Case {
        std::string operand;
        Editor editor;
        std::string directory;
        const char* name;
    };
    std::vector<Case> cases;
    if constexpr (platform::kSystemPathSyntax == platform::PathSyntax::windows) {
        // The temporary directory's path supplies a real drive. Its first two characters, as in
        // "C:", mean the current directory of that drive; the first three, as in "C:\", mean its
        // root. The separator must therefore stay in the directory in the second case.
        const std::string here = dir.path();
        cases = {
            {"salle 1\\PRINTER.SYS", Editor::printers, "salle 1", "PRINTER.SYS"},
            {"salle 1\\sous/neuf.mo5", Editor::labels, "salle 1\\sous", "NEUF.MO5"},
            {here + "\\salle 1\\OC3.DAT", Editor::network, here + "\\salle 1", "OC3.DAT"},
            {here.substr(0, 2) + "OC3.DAT", Editor::network, here.substr(0, 2), "OC3.DAT"},
            {here.substr(0, 3) + "OC3.DAT", Editor::network, here.substr(0, 3), "OC3.DAT"},
        };
    } else {
        // The first operand has no slash, so all of it is the name and the directory is empty. The
        // second is split at its slash only, and the backslash stays in the name.
        cases = {
            {"salle 1\\oc3.dat", Editor::network, "", "SALLE 1\\OC3.DAT"},
            {"salle 1/sous\\a.mo5", Editor::labels, "salle 1", "SOUS\\A.MO5"},
        };
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operand);
        const app::ResolvedOperand resolved = app::resolve_operand(files, c.operand);
        ASSERT_TRUE(resolved.ok) << resolved.error;
        EXPECT_EQ(resolved.start.editor, c.editor);
        EXPECT_EQ(resolved.start.directory, c.directory);
        EXPECT_EQ(resolved.start.name, c.name);
    }
}

}  // namespace
}  // namespace orbiconf::testing
