#include "services/editor_run.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/current_file.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/harness.hpp"
#include "support/memory_file_ops.hpp"
#include "support/watched_file_ops.hpp"

namespace orbiconf::testing {
namespace {

using Bytes = std::vector<std::uint8_t>;
using files::ParseResult;

// A format of its own: "FK" then any bytes, at least 8; the model is the four bytes from
// offset 2, which the save writes back.
constexpr const char* kName = "FAKE.DAT";
const Bytes kSound = {'F', 'K', 1, 2, 3, 4, 'x', 'y', 'z'};
const Bytes kDefective = {'F', 'X', 1, 2, 3, 4, 'x', 'y', 'z'};
const Bytes kReference = {'F', 'K', 9, 9, 9, 9, 'r', 'e', 'f'};

// An editor whose parts only note that they were called, and whose screens change the
// model (the four bytes go up by one) or do what the case asks.
class FakeEditor {
public:
    explicit FakeEditor(services::Context& context) : context_(context) {
        recipe_.reference_file = "ref.dat";
        recipe_.reference_shown = "REF.DAT";
        recipe_.copy_size = kReference.size();
    }

    std::string file_name() const { return "fake.dat"; }
    std::string shown_name() const { return kName; }
    services::NameStyle name_style() const { return style; }
    void show_title() {
        log += "title ";
        context_.console.clear_screen();
        context_.console.put_text("FAKE EDITOR");
    }
    const services::CreationRecipe* creation_recipe() const { return creates ? &recipe_ : nullptr; }
    ParseResult parse(std::span<const std::uint8_t> bytes) {
        log += "parse ";
        if (bytes.size() < 8) return ParseResult::too_short;
        if (bytes[0] != 'F' || bytes[1] != 'K') return ParseResult::wrong_marker;
        model.assign(bytes.begin() + 2, bytes.begin() + 6);
        return ParseResult::parsed;
    }
    files::FileRegion region() const { return {2, 4}; }
    std::vector<std::uint8_t> bytes() const { return model; }
    void edit() {
        log += "edit ";
        for (std::uint8_t& byte : model) ++byte;
        if (during_edit) during_edit();
    }
    bool ready_to_save() {
        log += "ready ";
        if (refusals == 0) return true;
        --refusals;
        return false;
    }
    bool offers_printout() const { return printout; }
    void show_printout_question() {
        log += "question ";
        context_.console.put_text("IMPRIMER ?");
    }
    void print() { log += "print "; }

    bool creates = true;
    bool printout = true;
    int refusals = 0;  // how many times ready_to_save says no
    services::NameStyle style = services::NameStyle::formatted;
    std::function<void()> during_edit;
    Bytes model;
    std::string log;

private:
    services::Context& context_;
    services::CreationRecipe recipe_;
};

struct FakeRun {
    explicit FakeRun(files::FileOps* ops = nullptr) : h(ops), editor(h.context()) {
        services::set_current_name(h.context().current_file, kName);
    }
    bool go(const std::string& keys) {
        h.terminal.keys(keys);
        return h.run([&] { edited = services::run_editor(h.context(), editor); });
    }
    std::string row(int r) { return h.screen()->trimmed_row(r); }

    Harness h;
    FakeEditor editor;
    bool edited = false;  // what the run returned: its screens reached with changes allowed
};

// The whole course on a sound file: each part in its turn, the region written with the
// model's bytes and nothing else, the messages, the file closed at the end.
TEST(EditorRun, ASoundFileGoesThroughEveryStep) {
    struct Case {
        const char* why;
        bool printout;
        int refusals;
        const char* keys;
        const char* log;
        bool written;
    };
    const Case cases[] = {
        {"saved, printout taken", true, 0, "O O", "parse edit title ready question print ", true},
        {"saved, printout declined", true, 0, "O N", "parse edit title ready question ", true},
        {"saved, no printout to offer", false, 0, "O ", "parse edit title ready ", true},
        {"validation declined", true, 0, "N", "parse edit title ", false},
        {"not ready once: back to the screens", true, 1, "OO N",
         "parse edit title ready edit title ready question ", true},
        {"not ready, then declined", true, 1, "ON", "parse edit title ready edit title ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MemoryFileOps files;
        ASSERT_TRUE(files.put_file("FAKE.DAT", kSound));
        FakeRun run(&files);
        run.editor.printout = c.printout;
        run.editor.refusals = c.refusals;
        EXPECT_TRUE(run.go(c.keys));
        EXPECT_TRUE(run.h.terminal.script_done());
        EXPECT_TRUE(run.edited);
        EXPECT_EQ(run.editor.log, c.log);
        const Bytes edited = {'F',
                              'K',
                              static_cast<std::uint8_t>(1 + 1 + c.refusals),
                              static_cast<std::uint8_t>(2 + 1 + c.refusals),
                              static_cast<std::uint8_t>(3 + 1 + c.refusals),
                              static_cast<std::uint8_t>(4 + 1 + c.refusals),
                              'x',
                              'y',
                              'z'};
        EXPECT_EQ(files.contents("FAKE.DAT"), c.written ? edited : kSound);
        const bool says_saved = run.h.terminal.output().find("FAKE.DAT mis") != std::string::npos;
        EXPECT_EQ(says_saved, c.written);
        EXPECT_FALSE(run.h.context().current_file.handle.is_open());
        EXPECT_EQ(files.open_descriptors(), 0);
    }
}

// The validation question and the saved message name the file as the editor shows it; a
// fixed-text name keeps the column after its line feed, a formatted one goes to column 1.
TEST(EditorRun, SaveMessagesNameTheFileInTheEditorsStyle) {
    for (const auto style : {services::NameStyle::formatted, services::NameStyle::fixed_text}) {
        const bool fixed = style == services::NameStyle::fixed_text;
        SCOPED_TRACE(fixed ? "fixed text" : "formatted");
        MemoryFileOps files;
        ASSERT_TRUE(files.put_file("FAKE.DAT", kSound));
        FakeRun run(&files);
        run.editor.style = style;
        run.editor.printout = false;
        EXPECT_FALSE(run.go("O"));
        EXPECT_EQ(run.row(10), "FAKE.DAT mis à jour");
        EXPECT_EQ(run.row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
        const std::string& out = run.h.terminal.output();
        EXPECT_NE(out.find(fixed ? "jour\n" : "jour\r\n"), std::string::npos);
        EXPECT_EQ(out.find("jour\r\n") == std::string::npos, fixed);
    }
    MemoryFileOps files;
    ASSERT_TRUE(files.put_file("FAKE.DAT", kSound));
    FakeRun run(&files);
    EXPECT_FALSE(run.go(""));
    EXPECT_EQ(run.row(10), "Validation des modifications dans:  FAKE.DAT  (O/N)");
}

// Each step that fails ends the run there: what it says, and that the screens were never
// reached and nothing was written.
TEST(EditorRun, AFailedStepEndsTheRunWithItsMessage) {
    struct Case {
        const char* why;
        std::function<void(MemoryFileOps&)> files;
        bool creates;
        const char* keys;
        int row;
        const char* message;
        const char* log;
    };
    const Case cases[] = {
        {"missing, creation declined", [](MemoryFileOps&) {}, true, "N", 18,
         "Fichier inexistant voulez-vous le créer (O/N) ?N", ""},
        {"missing, creation accepted but no reference", [](MemoryFileOps&) {}, true, "O ", 18,
         "Le fichier REF.DAT doit se trouver dans le rèpertoire courant", ""},
        {"missing, never created", [](MemoryFileOps&) {}, false, " ", 13,
         "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT", "title "},
        {"defective", [](MemoryFileOps& f) { f.put_file("FAKE.DAT", kDefective); }, true, " ", 13,
         "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT", "parse title "},
        {"too short", [](MemoryFileOps& f) { f.put_file("FAKE.DAT", Bytes(7, 'F')); }, false, " ",
         13, "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT", "parse title "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MemoryFileOps files;
        c.files(files);
        const auto before = files.contents("FAKE.DAT");
        files.forget_changes();
        FakeRun run(&files);
        run.editor.creates = c.creates;
        EXPECT_TRUE(run.go(c.keys));
        EXPECT_TRUE(run.h.terminal.script_done());
        EXPECT_FALSE(run.edited);
        EXPECT_EQ(run.row(c.row), c.message);
        EXPECT_EQ(run.editor.log, c.log);
        EXPECT_EQ(files.contents("FAKE.DAT"), before);
        EXPECT_TRUE(files.changed_paths().empty());
        EXPECT_EQ(files.open_descriptors(), 0);
    }
}

// A read-only file, by its mode or its mount, is said to be so, then looked at: opened for
// reading only and never locked, the screens marked read-only, no validation question but
// the message that nothing was written, and the printout still offered.
TEST(EditorRun, AReadOnlyFileIsLookedAtAndNothingIsWritten) {
    struct Case {
        const char* why;
        bool creates;
        bool mount;
        int row;
        const char* log;
    };
    const Case cases[] = {
        {"mode 0444, to be created", true, false, 18, "parse edit question print "},
        {"mode 0444, never created", false, false, 13, "title parse edit question print "},
        {"read-only mount, to be created", true, true, 18, "parse edit question print "},
        {"read-only mount, never created", false, true, 13, "title parse edit question print "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        MemoryFileOps memory;
        ASSERT_TRUE(memory.put_file("FAKE.DAT", kSound, c.mount ? 0644 : 0444));
        memory.forget_changes();
        WatchedFileOps files(&memory);
        files.read_only_mount = c.mount;
        FakeRun run(&files);
        run.editor.creates = c.creates;
        bool read_only_in_screens = false;
        run.editor.during_edit = [&] {
            read_only_in_screens = run.h.context().current_file.read_only;
        };
        EXPECT_TRUE(run.go("  O"));
        EXPECT_TRUE(run.h.terminal.script_done());
        // Looked at only: nothing could be edited.
        EXPECT_FALSE(run.edited);
        EXPECT_TRUE(read_only_in_screens);
        EXPECT_FALSE(run.h.context().current_file.read_only);
        EXPECT_EQ(run.editor.log, c.log);
        const std::string output = run.h.terminal.output();
        EXPECT_NE(output.find("Fichier FAKE.DAT en lecture seule : modification impossible"),
                  std::string::npos);
        EXPECT_NE(output.find("FAKE.DAT : consultation seule, rien n'a été écrit"),
                  std::string::npos);
        EXPECT_EQ(output.find("Validation"), std::string::npos);
        EXPECT_EQ(memory.contents("FAKE.DAT"), kSound);
        EXPECT_TRUE(memory.changed_paths().empty());
        EXPECT_EQ(files.write_opens_made, 0);
        EXPECT_EQ(files.locks, 0);
        EXPECT_EQ(memory.open_descriptors(), 0);
    }
}

// A read-only file that does not parse cannot be looked at: it is reported as defective.
TEST(EditorRun, ADefectiveReadOnlyFileIsReportedAfterItsMode) {
    MemoryFileOps files;
    ASSERT_TRUE(files.put_file("FAKE.DAT", kDefective, 0444));
    FakeRun run(&files);
    EXPECT_TRUE(run.go("  "));
    EXPECT_TRUE(run.h.terminal.script_done());
    EXPECT_FALSE(run.edited);
    EXPECT_EQ(run.editor.log, "parse title ");
    EXPECT_EQ(run.row(13), "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT");
    EXPECT_NE(run.h.terminal.output().find("en lecture seule"), std::string::npos);
    EXPECT_EQ(files.contents("FAKE.DAT"), kDefective);
    EXPECT_EQ(files.open_descriptors(), 0);
}

// Esc at the validation question goes back to the screens with the model as it was; the
// next O saves it whole. Other keys beep and leave the question waiting.
TEST(EditorRun, EscAtTheValidationQuestionGoesBackWithTheChangesKept) {
    MemoryFileOps files;
    ASSERT_TRUE(files.put_file("FAKE.DAT", kSound));
    FakeRun run(&files);
    run.editor.printout = false;
    // A lone Esc: nothing follows it within the time an escape sequence takes.
    run.h.terminal.keys("x\x1b").pause(150);
    EXPECT_TRUE(run.go("O "));
    EXPECT_TRUE(run.h.terminal.script_done());
    EXPECT_EQ(run.editor.log, "parse edit title edit title ready ");
    // Edited twice, each time one up: both edits are written.
    EXPECT_EQ(files.contents("FAKE.DAT"), (Bytes{'F', 'K', 3, 4, 5, 6, 'x', 'y', 'z'}));
    const std::string output = run.h.terminal.output();
    EXPECT_EQ(std::count(output.begin(), output.end(), '\a'), 1);
    EXPECT_EQ(files.open_descriptors(), 0);
}

TEST(EditorRun, AFileHeldByAnotherRunIsNotEdited) {
    MemoryFileOps files;
    ASSERT_TRUE(files.put_file("FAKE.DAT", kSound));
    Harness other(&files);
    ASSERT_EQ(services::open_current_file(other.context(), "FAKE.DAT"),
              services::OpenOutcome::opened);
    FakeRun run(&files);
    EXPECT_TRUE(run.go(" "));
    EXPECT_FALSE(run.edited);
    EXPECT_EQ(run.row(18), "Fichier en cours de modification sur un autre terminal");
    EXPECT_EQ(run.editor.log, "title ");
    services::close_current_file(other.context());
    EXPECT_EQ(files.open_descriptors(), 0);
}

// What a cut save left is looked for, and the file opened, once in a run, whether the
// editor can create its file or not.
TEST(EditorRun, TheFileIsOpenedOnceForItsLoad) {
    for (const bool creates : {true, false}) {
        SCOPED_TRACE(creates ? "an editor that creates its file" : "one that does not");
        MemoryFileOps memory;
        ASSERT_TRUE(memory.put_file("FAKE.DAT", kSound));
        FaultyFileOps files(&memory);
        FakeRun run(&files);
        run.editor.creates = creates;
        EXPECT_TRUE(run.go("N"));
        EXPECT_EQ(run.editor.log, "parse edit title ");
        int opens = 0;
        for (const FaultyFileOps::Call& call : files.log()) {
            if (call.op == FaultyFileOps::Op::open && call.detail == "FAKE.DAT") ++opens;
        }
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(memory.open_descriptors(), 0);
    }
}

// A new file from the reference is loaded and edited at once, in the same run.
TEST(EditorRun, ACreatedFileIsEditedAtOnce) {
    MemoryFileOps files;
    ASSERT_TRUE(files.put_file("REF.DAT", kReference));
    FakeRun run(&files);
    EXPECT_TRUE(run.go("OO O"));
    EXPECT_TRUE(run.edited);
    EXPECT_EQ(run.editor.log, "parse edit title ready question print ");
    EXPECT_EQ(files.contents("FAKE.DAT"), (Bytes{'F', 'K', 10, 10, 10, 10, 'r', 'e', 'f'}));
    EXPECT_EQ(files.open_descriptors(), 0);
}

// A write that fails says so, offers no printout and leaves the file as it was.
TEST(EditorRun, AFailedWriteSaysSoAndOffersNoPrintout) {
    MemoryFileOps memory;
    ASSERT_TRUE(memory.put_file("FAKE.DAT", kSound));
    FaultyFileOps files(&memory);
    files.fail_calls_from(FaultyFileOps::Op::fsync, 1, EIO);
    FakeRun run(&files);
    EXPECT_TRUE(run.go("O "));
    EXPECT_EQ(run.row(10), "mise à jour de FAKE.DAT impossible");
    EXPECT_EQ(run.editor.log, "parse edit title ready ");
    EXPECT_EQ(memory.contents("FAKE.DAT"), kSound);
    EXPECT_EQ(memory.open_descriptors(), 0);
}

// Another program's write during the screens is caught at the save: N keeps its bytes, O
// replaces them.
TEST(EditorRun, AFileChangedDuringTheScreensIsReplacedOnlyOnYes) {
    const Bytes theirs = {'F', 'K', 7, 7, 7, 7, 'o', 't', 'h'};
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replaced" : "kept");
        MemoryFileOps files;
        ASSERT_TRUE(files.put_file("FAKE.DAT", kSound));
        FakeRun run(&files);
        run.editor.printout = false;
        run.editor.during_edit = [&] { files.put_file("FAKE.DAT", theirs); };
        EXPECT_TRUE(run.go(replace ? "OO " : "ON "));
        EXPECT_EQ(run.row(12),
                  std::string("Fichier modifié depuis sa lecture, le remplacer (O/N) ?") +
                      (replace ? "O" : "N"));
        EXPECT_EQ(files.contents("FAKE.DAT"),
                  replace ? (Bytes{'F', 'K', 2, 3, 4, 5, 'o', 't', 'h'}) : theirs);
        EXPECT_EQ(run.row(10), replace ? "FAKE.DAT mis à jour" : "FAKE.DAT : rien n'a été écrit");
    }
}

// However the run ends, end of input in the screens included, the file is closed.
TEST(EditorRun, EndOfInputInTheScreensClosesTheFile) {
    MemoryFileOps files;
    ASSERT_TRUE(files.put_file("FAKE.DAT", kSound));
    FakeRun run(&files);
    EXPECT_FALSE(run.go(""));
    EXPECT_EQ(run.editor.log, "parse edit title ");
    EXPECT_FALSE(run.h.context().current_file.handle.is_open());
    EXPECT_EQ(files.open_descriptors(), 0);
    EXPECT_EQ(files.contents("FAKE.DAT"), kSound);
}

}  // namespace
}  // namespace orbiconf::testing
