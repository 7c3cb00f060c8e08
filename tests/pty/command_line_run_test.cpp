// The operand of the real binary's command line: a directory to work in, or a data file
// whose editor opens at once and whose run ends the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "pty/program.hpp"
#include "support/harness.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

// A directory "salle" of sample files beside the program's working directory.
struct SampleDirectory {
    SampleDirectory() {
        EXPECT_EQ(::mkdir("salle", 0755), 0);
        EXPECT_EQ(std::system(ORBICONF_SAMPLES_BINARY " salle >/dev/null"), 0);
    }
    ScopedTempDir dir;
};

PtyOptions in_directory(const std::string& cwd, std::vector<std::string> args) {
    PtyOptions options = program();
    options.cwd = cwd;
    options.args = std::move(args);
    return options;
}

bool row_starts(const VtermScreen& screen, int row, const std::string& text) {
    return screen.trimmed_row(row).rfind(text, 0) == 0;
}

// The title of the L or S run, in reverse video, showing name.
bool shows_file_title(const VtermScreen& screen, int column, const std::string& name) {
    const std::string title = " CONFIGURATEUR DE " + name + " ";
    const int last = column + static_cast<int>(title.size()) - 1;
    return screen.text(1, column, static_cast<int>(title.size())) == title &&
           screen.reverse_span(1, column, last);
}

TEST(PtyCommandLine, DirectoryOperandWorksThere) {
    SampleDirectory samples;
    const std::string before = read_file("salle/printer.sys");
    PtySession session(in_directory(samples.dir.path(), {"salle"}));
    ASSERT_TRUE(wait_for_main_menu(session));
    // P finds the directory's printer.sys: its list, not the missing-file message.
    ASSERT_TRUE(session.write("p"));
    EXPECT_TRUE(session.wait_until([&] {
        return row_starts(session.screen(), 23, "[Q]uitter,[P]ermuter,[M]odifier");
    })) << session.screen().dump();
    ASSERT_TRUE(session.write("qnq"));
    EXPECT_TRUE(session.wait_exit().exited_with(0));
    EXPECT_EQ(read_file("salle/printer.sys"), before);
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"salle"});
}

// The file's name in another case, as the dialogue would take it: the label list at once,
// and the program ends with the run.
TEST(PtyCommandLine, FileOperandOpensItsEditorAndEndsWithTheRun) {
    SampleDirectory samples;
    const std::string before = read_file("salle/xmenu.mo5");
    PtySession session(in_directory(samples.dir.path(), {"salle/Xmenu.mo5"}));
    const VtermScreen& screen = session.screen();
    EXPECT_TRUE(session.wait_until([&] {
        return shows_file_title(screen, 20, "XMENU.MO5") &&
               screen.dump().find("[Q]uitter,[A]jouter,[R]etirer") != std::string::npos;
    })) << screen.dump();
    ASSERT_TRUE(session.write("q"));
    EXPECT_TRUE(session.wait_until([&] {
        return row_starts(screen, 10, "Validation des modifications dans:  XMENU.MO5");
    })) << screen.dump();
    ASSERT_TRUE(session.write("n"));
    EXPECT_TRUE(session.wait_exit().exited_with(0));
    EXPECT_EQ(session.output().find("Votre choix"), std::string::npos);
    EXPECT_EQ(read_file("salle/xmenu.mo5"), before);
}

TEST(PtyCommandLine, MissingFileOperandOffersItsCreation) {
    SampleDirectory samples;
    PtySession session(in_directory(samples.dir.path(), {"salle/salle2.dat"}));
    const VtermScreen& screen = session.screen();
    EXPECT_TRUE(session.wait_until([&] {
        return screen.trimmed_row(18) == "Fichier inexistant voulez-vous le créer (O/N) ?";
    })) << screen.dump();
    EXPECT_TRUE(shows_file_title(screen, 25, "SALLE2.DAT")) << screen.dump();
    ASSERT_TRUE(session.write("n"));
    // Nothing could be edited: a script can tell.
    EXPECT_TRUE(session.wait_exit().exited_with(1));
    EXPECT_EQ(directory_listing("salle"),
              (std::vector<std::string>{"oc3.dat", "printer.sys", "xmenu.mo5", "xmenu.to7"}));
}

// A read-only data file is said to be so where the creation question or the missing-file
// message would stand; the file is then looked at, and Q ends the run with nothing written.
TEST(PtyCommandLine, ReadOnlyFilesAreSaidSo) {
    struct Case {
        const char* file;
        const char* keys;
        int row;
        const char* message;
        const char* after_q;
    };
    const Case cases[] = {
        {"xmenu.mo5", "l\r", 18, "Fichier XMENU.MO5 en lecture seule : modification impossible",
         "Q N"},
        {"oc3.dat", "s\r", 18, "Fichier OC3.DAT en lecture seule : modification impossible", "+Q "},
        {"printer.sys", "p", 13, "Fichier PRINTER.SYS en lecture seule : modification impossible",
         "Q N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SampleDirectory samples;
        const std::string path = std::string("salle/") + c.file;
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const std::string before = read_file(path);
        PtySession session(in_directory(samples.dir.path() + "/salle", {}));
        const VtermScreen& screen = session.screen();
        ASSERT_TRUE(wait_for_main_menu(session));
        ASSERT_TRUE(session.write(c.keys));
        EXPECT_TRUE(session.wait_until([&] {
            return screen.trimmed_row(c.row) == c.message &&
                   screen.trimmed_row(20) == "FRAPPEZ UN CARACTERE POUR CONTINUER";
        })) << screen.dump();
        EXPECT_EQ(session.output().find("Fichier inexistant"), std::string::npos);
        // Looked at, then Q: nothing written, the printout (where one is offered) declined.
        ASSERT_TRUE(session.write("x"));
        ASSERT_TRUE(session.write(c.after_q));
        ASSERT_TRUE(wait_for_main_menu(session));
        ASSERT_TRUE(session.write("q"));
        EXPECT_TRUE(session.wait_exit().exited_with(0));
        EXPECT_EQ(read_file(path), before);
        EXPECT_EQ(directory_listing("salle").size(), 4u);
    }
}

// The real run, traced: a read-only file looked at in each editor is opened for reading
// only, never for writing or creating, whatever the screens are asked.
TEST(PtyCommandLine, ALookedAtFileIsNeverOpenedForWriting) {
    const char* const kStrace = "/usr/bin/strace";
    if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "no strace";
    struct Case {
        const char* file;
        const char* keys;  // from the menu back to the menu, trying to change something
    };
    const Case cases[] = {
        {"xmenu.mo5", "l\r xARQ N"},
        {"oc3.dat", "s\r x+xAQ "},
        {"printer.sys", "p xM1 +-MRQPQ N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SampleDirectory samples;
        const std::string directory = samples.dir.path() + "/salle";
        const std::string path = directory + "/" + c.file;
        ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
        const std::string before = read_file(path);
        const std::string trace = samples.dir.path() + "/openat.log";
        PtyOptions options = in_directory(directory, {});
        options.binary = kStrace;
        options.args = {"-f", "-qq", "-e", "trace=openat", "-o", trace, ORBICONF_BINARY};
        // LeakSanitizer cannot work under ptrace and would fail the exit of a sanitized build.
        options.env = {"ASAN_OPTIONS=detect_leaks=0"};
        PtySession session(options);
        ASSERT_TRUE(wait_for_main_menu(session));
        ASSERT_TRUE(session.write(c.keys));
        ASSERT_TRUE(session.wait_until([&] {
            return session.output().find("consultation seule") != std::string::npos;
        })) << session.screen().dump();
        ASSERT_TRUE(session.write("q"));
        EXPECT_TRUE(session.wait_exit().exited_with(0));
        EXPECT_EQ(read_file(path), before);

        // Every open of the file, as the kernel was asked for it.
        int reads = 0;
        std::istringstream lines(read_file(trace));
        for (std::string line; std::getline(lines, line);) {
            if (line.find(std::string(c.file) + "\"") == std::string::npos) continue;
            EXPECT_NE(line.find("O_RDONLY"), std::string::npos) << line;
            EXPECT_EQ(line.find("O_RDWR"), std::string::npos) << line;
            EXPECT_EQ(line.find("O_WRONLY"), std::string::npos) << line;
            EXPECT_EQ(line.find("O_CREAT"), std::string::npos) << line;
            ++reads;
        }
        EXPECT_GT(reads, 0) << read_file(trace);
    }
}

// A FILE run ends 0 once its editor was reached, whatever was answered, and 1 when nothing
// could be edited there, so that a script can tell.
TEST(PtyCommandLine, FileRunStatusSaysWhetherTheFileWasEdited) {
    enum class Setup { none, missing, read_only, defective, locked };
    const struct {
        const char* name;
        const char* file;
        Setup setup;
        const char* keys;  // through the run to its end
        int status;
    } cases[] = {
        {"edited, not saved", "xmenu.mo5", Setup::none, "qn", 0},
        {"edited and saved", "printer.sys", Setup::none, "qo\x1b[5~xn", 0},
        {"missing, created", "salle2.dat", Setup::missing, "o+qn", 0},
        {"missing, not created", "salle2.dat", Setup::missing, "n", 1},
        {"read-only, looked at", "oc3.dat", Setup::read_only, " x+xAQ ", 1},
        {"read-only, printout offered", "printer.sys", Setup::read_only, " xM1 +-MRQPQ n", 1},
        {"defective", "printer.sys", Setup::defective, "x", 1},
        {"held by another editor", "xmenu.to7", Setup::locked, "x", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SampleDirectory samples;
        const std::string path = std::string("salle/") + c.file;
        int held = -1;
        switch (c.setup) {
            case Setup::none:
            case Setup::missing:
                break;
            case Setup::read_only:
                ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
                break;
            case Setup::defective:
                write_file(path, std::string(1024, '\xFF'));
                break;
            case Setup::locked:
                held = ::open(path.c_str(), O_RDWR);
                ASSERT_GE(held, 0);
                ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
                break;
        }
        const std::string before = c.setup == Setup::missing ? "" : read_file(path);
        PtySession session(in_directory(samples.dir.path(), {path}));
        // Each key once the program waits for it: a key typed early would be another's.
        for (const char key : std::string(c.keys)) {
            const auto read_before = session.bytes_read();
            ASSERT_TRUE(read_before.has_value());
            session.pump_for(200ms);
            if (session.wait_exit(0ms).kind != ExitStatus::Kind::running) break;
            ASSERT_TRUE(session.write(std::string(1, key)));
        }
        const ExitStatus status = session.wait_exit();
        EXPECT_TRUE(status.exited_with(c.status)) << status.describe() << session.screen().dump();
        if (c.setup != Setup::none && c.setup != Setup::missing) {
            EXPECT_EQ(read_file(path), before);
        }
        if (held >= 0) ::close(held);
    }
}

}  // namespace
}  // namespace orbiconf::testing
