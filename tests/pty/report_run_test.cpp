// orbiconf --print on the sample files: what the editors of the real binary print, in UTF-8.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.hpp"
#include "app/report.hpp"
#include "pty/program.hpp"
#include "support/fat_image_builder.hpp"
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

// The binary writing into a pipe whose reader is gone, started as a shell starts it (SIGPIPE
// at its default action); its exit status (-1 when a signal ended it) and what it said.
BinaryRun run_into_closed_pipe(const std::vector<std::string>& arguments) {
    std::vector<std::string> all = {ORBICONF_BINARY};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    BinaryRun run;
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return run;
    close(pipe_fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "report.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ) == 0) {
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    close(pipe_fds[1]);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    run.err = read_file("report.err");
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

    // A reader that went away (`| head -c0`): the same, never death by SIGPIPE.
    write_file("oc3.dat", reference_network_file());
    const std::vector<std::string> closed_cases[] = {
        {"--print", "printer.sys"}, {"--print", "oc3.dat", "printer.sys"}, {"--help"}};
    for (const std::vector<std::string>& arguments : closed_cases) {
        SCOPED_TRACE(arguments.back());
        const BinaryRun closed = run_into_closed_pipe(arguments);
        EXPECT_EQ(closed.status, 1);
        EXPECT_EQ(closed.err,
                  "orbiconf: erreur d'\xc3\xa9"
                  "criture sur la sortie standard : tube ferm\xc3\xa9 par le lecteur\n");
    }

    const BinaryRun help = run_binary({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, app::usage_text());
    EXPECT_EQ(run_binary({"--version"}).out, "orbiconf " ORBICONF_VERSION_TEXT "\n");
}

// A floppy image holding the sample OC3.DAT in its root.
void write_floppy_image(const std::string& path) {
    FatImageBuilder floppy(FatImageBuilder::Type::fat12_floppy);
    floppy.add_file(0, "OC3     DAT", reference_network_file());
    const std::vector<std::uint8_t>& bytes = floppy.bytes();
    write_file(path, std::string(bytes.begin(), bytes.end()));
}

// Every refusal of --image says why in French, with the image's name, status 1, for an edit
// and for --print alike.
TEST(PtyImage, RefusedImagesAreNamedInFrench) {
    ScopedTempDir dir;
    write_file("short.img", "hello\n");
    write_file("zeros.img", std::string(4096, '\0'));
    const struct {
        const char* image;
        const char* said;
    } cases[] = {
        {"nope.img", "nope.img : fichier ou r\xc3\xa9pertoire absent\n"},
        {".", ". : est un r\xc3\xa9pertoire, pas une image de disque\n"},
        {"/dev/null", "/dev/null : n'est ni un fichier ni un disque\n"},
        {"short.img",
         "short.img : image d\xc3\xa9"
         "fectueuse : image trop courte\n"},
        {"zeros.img",
         "zeros.img : image d\xc3\xa9"
         "fectueuse : pas de secteur de d\xc3\xa9marrage FAT\n"},
    };
    for (const auto& c : cases) {
        for (const bool print : {false, true}) {
            SCOPED_TRACE(std::string(c.image) + (print ? ", --print" : ", edit"));
            std::vector<std::string> arguments = {"--image", c.image};
            if (print) arguments.insert(arguments.end(), {"--print", "OC3.DAT"});
            const BinaryRun run = run_binary(arguments);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, std::string("orbiconf: ") + c.said);
        }
    }
}

// --print reads a file of an image that an editor holds, and writes what it writes for the
// same file in a directory.
TEST(PtyImage, PrintReadsBesideAnEditorOfTheImage) {
    ScopedTempDir dir;
    write_floppy_image("disk.img");
    write_file("oc3.dat", reference_network_file());
    const BinaryRun plain = run_binary({"--print", "oc3.dat"});
    ASSERT_EQ(plain.status, 0) << plain.err;

    PtyOptions options = program();
    options.cwd = dir.path();
    options.args = {"--image", "disk.img"};
    PtySession editor(options);
    ASSERT_TRUE(wait_for_main_menu(editor));
    const BinaryRun beside = run_binary({"--image", "disk.img", "--print", "OC3.DAT"});
    EXPECT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.out, plain.out);
    // The editor still holds the image: a second editor is refused as busy.
    const BinaryRun second = run_binary({"--image", "disk.img", "OC3.DAT"});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("Fichier en cours de modification sur un autre terminal"),
              std::string::npos)
        << second.err;
    ASSERT_TRUE(editor.write("q"));
    EXPECT_TRUE(editor.wait_exit().exited_with(0));
}

// A save under way or cut short leaves the image's journal: --print reads nothing then, and
// says so, rather than print half of a change.
TEST(PtyImage, PrintReadsNothingWhileTheImageHasAJournal) {
    ScopedTempDir dir;
    write_floppy_image("disk.img");
    write_file(".disk.img.orbiconf-journal", "cut");
    const std::string before = read_file("disk.img");
    const BinaryRun run = run_binary({"--image", "disk.img", "--print", "OC3.DAT"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("disk.img : modification en cours ou interrompue"), std::string::npos)
        << run.err;
    EXPECT_EQ(read_file("disk.img"), before);
    EXPECT_TRUE(file_exists(".disk.img.orbiconf-journal"));
}

// With --image the window's title names the image, by its full path.
TEST(PtyImage, TitleNamesTheImage) {
    ScopedTempDir dir;
    write_floppy_image("disk.img");
    PtyOptions options = program();
    options.cwd = dir.path();
    options.args = {"--image", "disk.img"};
    PtySession session(options);
    ASSERT_TRUE(wait_for_main_menu(session));
    const std::string title = "\x1b]2;orbiconf \xe2\x80\x94 " +
                              (std::filesystem::path(dir.path()) / "disk.img").string() + "\x1b\\";
    EXPECT_NE(session.output().find(title), std::string::npos) << "no title naming the image";
    ASSERT_TRUE(session.write("q"));
    EXPECT_TRUE(session.wait_exit().exited_with(0));
}

}  // namespace
}  // namespace orbiconf::testing
