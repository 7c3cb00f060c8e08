// The S run of the real binary, end to end: every page, then the file on disk.
#include <gtest/gtest.h>

#include <string>

#include "network/network_fixtures.hpp"
#include "pty/program.hpp"
#include "support/harness.hpp"
#include "support/pty_session.hpp"

namespace orbiconf::testing {
namespace {

const std::string kTail = "bytes after the records, never read nor written";

// Hard disk C for disks 0 and 1, floppies A and B, RAM disk D; title page and form feed on
// (other option bits 0x41); three signatures in use, all 16 records filled.
std::string initial_file() {
    NetworkImage image = typical_network();
    image.at(26, {0x41});
    return image.bytes + kTail;
}

std::string downs(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += kDown;
    return keys;
}

// The run up to the validation question.
std::string run_keys() {
    std::string keys = "s\r";
    keys += kRight + "+";             // drive A: floppy to hard disk
    keys += "3:RETOUR" + kDown;       // field 0: disk 3, RETOUR
    keys += kRight + kDown;           // printer :0 off
    keys += kLeft + kDown;            // printer :1 on
    keys += kRight + kDown;           // printer :2 off
    keys += kLeft + kDown;            // printer :3 on
    keys += "7" + kDown;              // spool disk 7 (down beeps, then moves)
    keys += kRight + kRight + kDown;  // no title page, no form feed
    keys += kRight + kRight + kRight + kRight + kRight + "A" + kRight + "C";  // disks 5, 6
    keys += "+";                                                              // the signatures
    keys +=
        "A2:NOUVEAU.TO7\r"
        "4F" +
        downs(31);            // a fourth signature, on page 1
    keys += "M4\rJEU.MO5\r";  // its file changed
    keys += "-R2\r";          // page 0; signature 2 removed
    keys += "- Q";            // the network page, still on field 7: disk 0 none
    return keys;
}

std::string expected_file() {
    NetworkImage image;
    image.bytes = initial_file();
    image.return_file(4, "RETOUR")
        .at(11, {0, 1, 0, 1})
        .disk_map({0, 0x83, 0x81, 0x02, 0x44, 0x81, 0x83, 0, 0, 0})
        .at(25, {8})
        .at(26, {0x71})
        .signature_count(3);
    const NetworkImage before = typical_network();
    std::string added(44, '\0');
    added[0] = 0x4F;
    added.replace(32, 12, std::string("\x01") + "JEU     MO5");
    // Entry 2 removed: 3 and the new one move up; the former last slot keeps its copy.
    image.bytes.replace(NetworkImage::record_offset(1), 44, before.record_bytes(2));
    image.bytes.replace(NetworkImage::record_offset(2), 44, added);
    image.bytes.replace(NetworkImage::record_offset(3), 44, added);
    return image.bytes;
}

struct Outcome {
    std::string file;
    ExitStatus status;
    std::string screen_before_answer;
};

Outcome run_network_session(const std::string& answer) {
    ScopedTempDir dir;
    write_file("OC3.DAT", initial_file());
    PtyOptions options = program();
    options.cwd = dir.path();
    Outcome outcome;
    {
        PtySession session(options);
        EXPECT_TRUE(wait_for_main_menu(session));
        EXPECT_TRUE(session.write(run_keys()));
        EXPECT_TRUE(session.wait_until(
            [&] { return session.screen().trimmed_row(10).find("(O/N)") != std::string::npos; }));
        outcome.screen_before_answer = session.screen().trimmed_row(10);
        EXPECT_TRUE(session.write(answer == "O" ? "Oxq" : "Nq"));
        outcome.status = session.wait_exit();
    }
    outcome.file = read_file("OC3.DAT");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"OC3.DAT"});
    return outcome;
}

TEST(PtyNetworkRun, EveryPageChangedThenSaved) {
    Outcome saved = run_network_session("O");
    EXPECT_TRUE(saved.status.exited_with(0)) << saved.status.describe();
    EXPECT_EQ(saved.screen_before_answer, "Validation des modifications dans:  OC3.DAT  (O/N)");
    EXPECT_EQ(saved.file, expected_file());
}

TEST(PtyNetworkRun, SameRunAnsweredNoLeavesTheFile) {
    Outcome declined = run_network_session("N");
    EXPECT_TRUE(declined.status.exited_with(0)) << declined.status.describe();
    EXPECT_EQ(declined.file, initial_file());
}

}  // namespace
}  // namespace orbiconf::testing
