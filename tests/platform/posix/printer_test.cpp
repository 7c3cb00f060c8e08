/*
 * Exercises SystemPrinter against real files and real shell commands. A destination that begins
 * with | is run as a command fed through a pipe; otherwise it is the path of a file that printouts
 * are appended to. Most tests go through print, which calls begin, write for each piece and
 * finish, then read back the file where the bytes ended. The result of finish stands for the whole
 * printout, so a failed open, a failed write or a bad exit of the command shows there. Tests that
 * change the umask or a signal action put it back before they check the result.
 */
#include "platform/posix/printer.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/posix/signals.hpp"
#include "support/harness.hpp"

namespace orbiconf::platform {
namespace {

using testing::file_exists;
using testing::read_file;
using testing::ScopedTempDir;
using testing::write_file;

// One printout handed over in the pieces given.
bool print(SystemPrinter& printer, std::initializer_list<std::string> pieces) {
    printer.begin();
    // The length goes with the pointer, so a piece that holds a zero byte is passed whole.
    for (const auto& piece : pieces) printer.write(piece.data(), piece.size());
    return printer.finish();
}

// Every byte value, CR LF and a zero byte included: nothing is converted.
std::string all_bytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
    // CR LF, a lone LF and an escape sequence follow the 256 single values, so a change of line
    // ends or a filter on control codes would show in the comparison.
    return bytes + "\r\n\n\x1b[2J";
}

TEST(SystemPrinter, AppendsEachPrintoutToTheFile) {
    ScopedTempDir dir;
    const std::string path = dir.path() + "/PRN";
    // The file has content beforehand: an open that truncated it would lose this line and fail the
    // comparison below.
    write_file(path, "avant\n");
    SystemPrinter printer(path);
    EXPECT_EQ(printer.destination(), path);
    EXPECT_TRUE(print(printer, {"IMPRIMANTE 1", "\x82\x8A", std::string(1, '\0'), "\r\n"}));
    EXPECT_TRUE(print(printer, {all_bytes()}));
    EXPECT_EQ(read_file(path),
              "avant\nIMPRIMANTE 1\x82\x8A" + std::string(1, '\0') + "\r\n" + all_bytes());
}

TEST(SystemPrinter, CreatesAMissingFileWithTheUmaskApplied) {
    ScopedTempDir dir;
    // The umask belongs to the whole process, so it is put back before any check. With 027, a file
    // created with mode 0666 ends up as 0640.
    mode_t previous = umask(027);
    SystemPrinter printer("PRN");  // relative to the current directory
    bool delivered = print(printer, {"x"});
    umask(previous);
    EXPECT_TRUE(delivered);
    struct stat info {};
    ASSERT_EQ(stat((dir.path() + "/PRN").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(dir.path() + "/PRN"), "x");
}

TEST(SystemPrinter, PipesEachPrintoutToTheCommand) {
    ScopedTempDir dir;
    const std::string path = dir.path() + "/out";
    // The command appends because it is run anew for each printout: with > the second run would
    // erase what the first one wrote.
    SystemPrinter printer("|cat >> '" + path + "'");
    EXPECT_TRUE(print(printer, {"premier ", "morceau\n"}));
    EXPECT_TRUE(print(printer, {all_bytes()}));
    EXPECT_EQ(read_file(path), "premier morceau\n" + all_bytes());
}

TEST(SystemPrinter, LargePrintoutReachesTheCommandWhole) {
    ScopedTempDir dir;
    const std::string path = dir.path() + "/out";
    std::string big;
    // A Linux pipe holds 65536 bytes by default, so 300000 cannot go in at once: writing has to go
    // on as cat drains the pipe, or the file would come out short.
    for (int i = 0; i < 300000; ++i) big.push_back(static_cast<char>(i * 7));
    SystemPrinter printer("|cat > '" + path + "'");
    EXPECT_TRUE(print(printer, {big, "fin"}));
    EXPECT_EQ(read_file(path), big + "fin");
}

TEST(SystemPrinter, CommandThatFailsIsReported) {
    // The failures come at different moments: a command that exits without reading, with and
    // without bytes sent; one that reads everything and then refuses; one ended by a signal, which
    // leaves no exit status; and one the shell cannot find.
    const struct {
        const char* destination;
        std::string bytes;
    } cases[] = {
        {"|exit 3", ""},
        {"|exit 3", "quelques octets"},
        {"|cat > /dev/null; exit 1", "lu puis refus\xa0"},
        {"|kill -TERM $$", ""},
        {"|/nonexistent/lp -o raw", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        SystemPrinter printer(c.destination);
        EXPECT_FALSE(print(printer, {c.bytes}));
        EXPECT_EQ(printer.destination(), c.destination);
    }
}

TEST(SystemPrinter, CommandThatStopsReadingIsAFailureNotASignal) {
    // The default action would end the test program if a SIGPIPE got through.
    struct sigaction previous {};
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, &previous);
    SystemPrinter printer("|exit 0");
    printer.begin();
    const std::string block(65536, 'x');
    // 64 blocks of 65536 bytes make 4 MiB, far more than a default pipe can hold, so some write
    // meets the closed read end however late the command exits.
    for (int i = 0; i < 64; ++i) printer.write(block.data(), block.size());
    bool delivered = printer.finish();
    // A SIGPIPE that was only blocked would still be pending here. The set is read before the old
    // action comes back, since setting a signal to be ignored discards a pending one.
    sigset_t pending;
    sigpending(&pending);
    sigaction(SIGPIPE, &previous, nullptr);
    EXPECT_FALSE(delivered);
    EXPECT_EQ(sigismember(&pending, SIGPIPE), 0);
}

TEST(SystemPrinter, ExitStatusIsReadEvenWhenChildSignalsWereIgnored) {
    struct sigaction previous {};
    struct sigaction ignore {};
    // While SIGCHLD is ignored, the system reaps children itself and a wait for them fails with
    // ECHILD. One command succeeds and one exits with 4, so a printer that took a lost status for
    // success, or for failure, would get one of them wrong.
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGCHLD, &ignore, &previous);
    SystemPrinter ok("|cat > /dev/null");
    SystemPrinter refused("|exit 4");
    bool delivered = print(ok, {"x"});
    bool refused_delivered = print(refused, {""});
    sigaction(SIGCHLD, &previous, nullptr);
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(refused_delivered);
}

TEST(SystemPrinter, CommandGetsTheHandledSignalsAtTheirDefaultAction) {
    // A signal ignored when exec runs stays ignored in the command: each one the editor
    // handles, ignored here (as "nohup" or a script's "&" leave some), must be reset.
    std::vector<struct sigaction> previous(kHandledSignals.size());
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        sigaction(kHandledSignals[i].number, &ignore, &previous[i]);
    }
    ScopedTempDir dir;
    const std::string path = dir.path() + "/status";
    // $$ is the process id of the shell that runs the command, so grep reads the ignored signals
    // of that shell and not its own.
    SystemPrinter printer("|cat > /dev/null; grep '^SigIgn:' /proc/$$/status > '" + path + "'");
    bool delivered = print(printer, {"x"});
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        sigaction(kHandledSignals[i].number, &previous[i], nullptr);
    }
    ASSERT_TRUE(delivered);
    const std::string line = read_file(path);
    ASSERT_EQ(line.rfind("SigIgn:", 0), 0u) << line;
    // The label SigIgn: is 7 characters long; what follows is a hexadecimal mask, and stoull skips
    // the blank space before it.
    const unsigned long long ignored = std::stoull(line.substr(7), nullptr, 16);
    for (const HandledSignal& handled : kHandledSignals) {
        SCOPED_TRACE(strsignal(handled.number));
        // Signal n is bit n - 1 of the mask: SIGINT, number 2, has the value 1 << 1, which is 2.
        EXPECT_EQ(ignored & (1ull << (handled.number - 1)), 0u);
    }
}

TEST(SystemPrinter, DestinationThatDoesNotOpenIsReported) {
    ScopedTempDir dir;
    const std::string cases[] = {
        dir.path() + "/absent/PRN",  // no such directory
        dir.path(),                  // a directory
    };
    for (const auto& destination : cases) {
        SCOPED_TRACE(destination);
        SystemPrinter printer(destination);
        EXPECT_FALSE(print(printer, {"texte"}));
    }
    EXPECT_FALSE(file_exists(dir.path() + "/absent"));
}

TEST(SystemPrinter, FailureLastsOnlyForItsPrintout) {
    ScopedTempDir dir;
    const std::string path = dir.path() + "/PRN";
    SystemPrinter printer(path);
    // A directory in the file's place makes the open fail. Once it is gone the same printer object
    // must deliver again, and the failed "un" must not turn up before "deux".
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(print(printer, {"un"}));
    ASSERT_EQ(rmdir(path.c_str()), 0);
    EXPECT_TRUE(print(printer, {"deux"}));
    EXPECT_EQ(read_file(path), "deux");
}

TEST(SystemPrinter, BytesWrittenWithNoPrintoutOpenAreNotDelivered) {
    // After a printout has finished, or before one begins, nothing is open: the bytes go
    // nowhere, which is no delivery.
    ScopedTempDir dir;
    const std::string path = dir.path() + "/PRN";
    SystemPrinter printer(path);
    ASSERT_TRUE(print(printer, {"un"}));
    printer.write("perdu", 5);
    // The stray write makes finish fail, but only this once: the next printout succeeds, and
    // "perdu" is not found between the two delivered texts.
    EXPECT_FALSE(printer.finish());
    EXPECT_EQ(read_file(path), "un");
    EXPECT_TRUE(print(printer, {"deux"}));
    EXPECT_EQ(read_file(path), "undeux");
}

TEST(SystemPrinter, CommandSeesEndOfInputAtFinish) {
    // Were the pipe's write end left open in a child, cat would wait for ever.
    ScopedTempDir dir;
    const std::string first = dir.path() + "/first";
    const std::string second = dir.path() + "/second";
    SystemPrinter a("|cat > '" + first + "'");
    SystemPrinter b("|cat > '" + second + "'");
    // Both printouts are open at once, so the second command starts while the first pipe is still
    // open. Had it inherited that pipe's write end, a.finish would wait for a cat that sees no end
    // of input, since b is finished only afterwards.
    a.begin();
    b.begin();
    a.write("A", 1);
    b.write("B", 1);
    EXPECT_TRUE(a.finish());
    EXPECT_TRUE(b.finish());
    EXPECT_EQ(read_file(first), "A");
    EXPECT_EQ(read_file(second), "B");
}

TEST(SystemPrinter, PrintoutLeftOpenIsDeliveredWhenThePrinterGoes) {
    // The program may end (end of input) in the middle of a printout: the command still gets
    // its end of input and is waited for, so it ran to its end when the destructor returns.
    ScopedTempDir dir;
    const std::string path = dir.path() + "/out";
    {
        // mv gives the file its final name only after cat has read to the end, so the file is
        // there after the block only if the destructor waited for the whole command.
        SystemPrinter printer("|cat > '" + path + ".part' && mv '" + path + ".part' '" + path +
                              "'");
        printer.begin();
        printer.write("fin", 3);
    }
    EXPECT_EQ(read_file(path), "fin");
}

}  // namespace
}  // namespace orbiconf::platform
