// orbiconf --print on the sample files: what the editors of the real binary print, in UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/report.hpp"
#include "pty/program.hpp"
#include "support/harness.hpp"
#include "support/pty_session.hpp"
#include "support/reference_screens.hpp"

extern char** environ;

namespace orbiconf::testing {
namespace {

struct BinaryRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The binary with no terminal at all: input /dev/null, output and errors to files.
BinaryRun run_binary(const std::vector<std::string>& arguments, const char* output = "report.out") {
    std::vector<std::string> all = {ORBICONF_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "report.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    BinaryRun run;
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = file_exists("report.out") ? read_file("report.out") : "";
    run.err = read_file("report.err");
    unlink("report.out");
    unlink("report.err");
    return run;
}

// Runs the real binary on the directory's files with the keys, printing to prints.prn; the
// bytes that printout added.
std::string printout_of(const std::string& directory, const std::string& keys) {
    const std::string before = file_exists("prints.prn") ? read_file("prints.prn") : "";
    PtyOptions options = program();
    options.cwd = directory;
    options.args = {"--printer", "prints.prn"};
    PtySession session(options);
    EXPECT_TRUE(wait_for_main_menu(session));
    EXPECT_TRUE(session.write(keys));
    EXPECT_TRUE(session.wait_exit().exited_with(0));
    return read_file("prints.prn").substr(before.size());
}

TEST(PtyReport, SampleFilesPrintWhatTheEditorsPrint) {
    ScopedTempDir dir;
    ASSERT_EQ(std::system(ORBICONF_SAMPLES_BINARY " . >/dev/null"), 0);

    struct Case {
        const char* file;
        const char* keys;  // the run, the save answered O, a key, the printout answered O
    };
    const Case cases[] = {
        {"PRINTER.SYS", "pqoxoq"},
        {"xmenu.mo5", "l\rqoxoq"},
        {"xmenu.to7", "lxmenu.to7\rqoxoq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string printed = printout_of(dir.path(), c.keys);
        ASSERT_FALSE(printed.empty());
        const BinaryRun run = run_binary({"--print", c.file});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.out, app::printout_to_text(printed));
        // Nothing for a terminal: no escape sequence, no alternate screen; plain lines.
        EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
        EXPECT_EQ(run.out.find_first_of("\r\f"), std::string::npos);
        // A text file: the shell prompt never lands on its last line.
        ASSERT_FALSE(run.out.empty());
        EXPECT_EQ(run.out.back(), '\n');
    }
    const BinaryRun network = run_binary({"--print", "oc3.dat"});
    EXPECT_EQ(network.status, 0);
    EXPECT_EQ(network.out.rfind("Fichier RETOUR au SYSTEME : ", 0), 0u) << network.out;
    EXPECT_EQ(network.out.back(), '\n');
}

// Several files, as head gives them: each under its name as typed, a blank line between
// two; a file that does not load is named on standard error, the others are still printed,
// and the status says that one failed.
TEST(PtyReport, SeveralFilesEachUnderItsName) {
    ScopedTempDir dir;
    ASSERT_EQ(std::system(ORBICONF_SAMPLES_BINARY " . >/dev/null"), 0);
    const std::string printer = run_binary({"--print", "PRINTER.SYS"}).out;
    const std::string menu = run_binary({"--print", "xmenu.mo5"}).out;
    ASSERT_FALSE(printer.empty());
    ASSERT_FALSE(menu.empty());

    const BinaryRun both = run_binary({"--print", "PRINTER.SYS", "xmenu.mo5"});
    EXPECT_EQ(both.status, 0);
    EXPECT_EQ(both.err, "");
    EXPECT_EQ(both.out, "==> PRINTER.SYS <==\n" + printer + "\n==> xmenu.mo5 <==\n" + menu);

    const BinaryRun one_missing = run_binary({"--print", "absent.dat", "xmenu.mo5", "PRINTER.SYS"});
    EXPECT_EQ(one_missing.status, 1);
    EXPECT_EQ(one_missing.err,
              "orbiconf: absent.dat : fichier absent ou d\xc3\xa9"
              "fectueux\n");
    EXPECT_EQ(one_missing.out, "==> xmenu.mo5 <==\n" + menu + "\n==> PRINTER.SYS <==\n" + printer);
}

TEST(PtyReport, FileThatDoesNotLoadAndCommandLineFaults) {
    ScopedTempDir dir;
    const BinaryRun missing = run_binary({"--print", "PRINTER.SYS"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err,
              "orbiconf: PRINTER.SYS : fichier absent ou d\xc3\xa9"
              "fectueux\n");

    const BinaryRun bogus = run_binary({"--version", "--bogus"});
    EXPECT_EQ(bogus.status, 2);
    EXPECT_EQ(bogus.out, "");
    EXPECT_EQ(bogus.err,
              "orbiconf: option inconnue \xc2\xab --bogus \xc2\xbb\n"
              "Essayez \xc2\xab orbiconf --help \xc2\xbb.\n");

    // A report that cannot be written is a failure, not a silent success.
    write_file("printer.sys", reference_printer_file());
    const BinaryRun full = run_binary({"--print", "printer.sys"}, "/dev/full");
    EXPECT_EQ(full.status, 1);
    // Said in French, whatever the C library's language.
    EXPECT_EQ(full.err,
              "orbiconf: erreur d'\xc3\xa9"
              "criture sur la sortie standard : plus de place sur le p\xc3\xa9riph\xc3\xa9rique\n");

    const BinaryRun help = run_binary({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, app::usage_text());
    EXPECT_EQ(run_binary({"--version"}).out, "orbiconf " ORBICONF_VERSION_TEXT "\n");
}

}  // namespace
}  // namespace orbiconf::testing
