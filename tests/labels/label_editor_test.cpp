/*
 * Drives the label screens with scripted keys and compares the drawn screen, the table in memory,
 * the printed bytes and the file on disk with what is expected. The tests climb from one page to
 * the list, the form, the save dialogue and at last the whole run that begins with the file name.
 * Known labels go into the session's table and the keys are queued before a function is run. Its
 * result is true when it returned, and false when it was still waiting for a key as the script
 * ended. Disk tests work in a temporary directory, some with file calls made to fail.
 */
#include "labels/label_editor.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "labels/label_list.hpp"
#include "labels/label_table.hpp"
#include "labels/menu_file.hpp"
#include "labels/menu_printout.hpp"
#include "services/codec_file.hpp"
#include "services/current_file.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/harness.hpp"
#include "support/menu_fixtures.hpp"

namespace orbiconf::testing {
namespace {

using Op = FaultyFileOps::Op;

const char kCommands[] = "[Q]uitter,[A]jouter,[R]etirer,[-] page précédente,[+] page suivante";
const char kMissing[] = "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT";

// The table and the name as the main menu sets them before an L run.
labels::LabelTable& prepare(Harness& h, const char* name = "XMENU.MO5") {
    // The reference points into the harness's session, so it is valid only as long as that
    // harness.
    labels::LabelTable& table = h.session->labels;
    services::set_current_name(h.context().current_file, name);
    return table;
}

// A label whose every field but the extension depends on k, so a record in the wrong slot is
// noticed. For k = 3 it holds "LIBELLE 3", drive byte 4, "PROG3" padded to 8 characters, "MO5" and
// "ECOLE/3".
std::string numbered(int k) {
    const std::string name = "PROG" + std::to_string(k);
    return label_record("LIBELLE " + std::to_string(k), 1 + k % 10,
                        name + std::string(8 - name.size(), ' '), "MO5",
                        "ECOLE/" + std::to_string(k));
}

void fill(labels::LabelTable& table, int count) {
    table.count = count;
    // All 20 slots are filled whatever the count, so that tests can also tell what happened to the
    // slots past it.
    for (int k = 1; k <= 20; ++k) {
        const std::string record = numbered(k);
        std::copy(record.begin(), record.end(), labels::entry(table, k).bytes.begin());
    }
}

// The slot is read without regard to the count, which lets a test look at a record just beyond the
// last label.
std::string record_of(const labels::LabelTable& table, int n) {
    const auto& slot = labels::entry(table, n).bytes;
    return std::string(slot.begin(), slot.end());
}

// The page a label list shows, from the number of its first entry on row 5 (4 a page).
int page_shown(Harness& h) {
    // Label 17 on row 5 gives (17 - 1) / 4 = 4, pages being counted from 0. The page must not be
    // empty: std::stoi throws when it finds no number.
    return (std::stoi(h.screen()->text(5, 1, 2)) - 1) / 4;
}

const lists::Pager kFirstPage{labels::kLabelsPerPage};

bool beeped(Harness& h) {
    h.console.flush();
    return h.terminal.output().find('\a') != std::string::npos;
}

TEST(LabelPage, FirstPageOfFive) {
    Harness h;
    labels::LabelTable& table = prepare(h);
    fill(table, 5);
    h.run([&] { labels::show_label_page(h.context(), table, kFirstPage); });
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                    CONFIGURATEUR DE XMENU.MO5");
    EXPECT_TRUE(screen->reverse_span(1, 20, 47));
    EXPECT_EQ(screen->trimmed_row(3), "5 libellé(s) déclaré(s).");
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        // A label takes three rows and a blank one, so the four start on rows 5, 9, 13 and 17. The
        // fifth would start on row 21, which is checked to be empty.
        const int row = 5 + 4 * (k - 1);
        const std::string name = "PROG" + std::to_string(k);
        EXPECT_EQ(screen->trimmed_row(row),
                  " " + std::to_string(k) + "  Lib : LIBELLE " + std::to_string(k));
        EXPECT_TRUE(screen->reverse_span(row, 1, 3));
        EXPECT_FALSE(screen->reverse(row, 4));
        // The drive is stored one higher than it is shown: label 4 holds byte 5 and reads "4:".
        EXPECT_EQ(screen->trimmed_row(row + 1), "    Fich: " + std::to_string((1 + k % 10) - 1) +
                                                    ":" + name + std::string(8 - name.size(), ' ') +
                                                    ".MO5");
        EXPECT_EQ(screen->trimmed_row(row + 2), "    Rep : ECOLE/" + std::to_string(k));
        EXPECT_EQ(screen->trimmed_row(row + 3), "");
    }
    EXPECT_EQ(screen->trimmed_row(21), "");
}

TEST(LabelPage, SecondPageAndEmptyTable) {
    Harness h;
    labels::LabelTable& table = prepare(h);
    fill(table, 5);
    const lists::Pager second_page{labels::kLabelsPerPage, 1};
    h.run([&] { labels::show_label_page(h.context(), table, second_page); });
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(5), " 5  Lib : LIBELLE 5");
    EXPECT_EQ(screen->trimmed_row(9), "");

    // A second harness gives the empty table a blank screen, so nothing left from the page above
    // can hide a missing clear or cause a false match.
    Harness empty;
    labels::LabelTable& none = prepare(empty);
    fill(none, 0);
    empty.run([&] { labels::show_label_page(empty.context(), none, kFirstPage); });
    auto empty_screen = empty.screen();
    EXPECT_EQ(empty_screen->trimmed_row(3), "0 libellé(s) déclaré(s).");
    EXPECT_EQ(empty_screen->trimmed_row(5), "");
}

TEST(LabelPage, FieldsAreShownWithinTheirWidthAndAsGlyphs) {
    Harness h;
    labels::LabelTable& table = prepare(h);
    fill(table, 2);
    // Fields filled to their full width have no padding or end mark, so the page must stop at 32
    // characters of label, 8 of name and 64 of directory by itself.
    const std::string long_label =
        label_record(std::string(32, 'L'), 10, "ABCDEFGH", "MO5", std::string(64, 'D'));
    std::copy(long_label.begin(), long_label.end(), labels::entry(table, 1).bytes.begin());
    // Control and escape bytes and a never-filled drive, as a file from elsewhere may hold.
    const std::string odd = label_record("A\x01\x1b[2JB", 0,
                                         "\x1b"
                                         "c      ",
                                         "MO5", "\x7f");
    std::copy(odd.begin(), odd.end(), labels::entry(table, 2).bytes.begin());
    h.run([&] { labels::show_label_page(h.context(), table, kFirstPage); });
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(5), " 1  Lib : " + std::string(32, 'L'));
    EXPECT_EQ(screen->trimmed_row(6), "    Fich: 9:ABCDEFGH.MO5");
    EXPECT_EQ(screen->trimmed_row(7), "    Rep : " + std::string(64, 'D'));
    EXPECT_EQ(screen->trimmed_row(9), " 2  Lib : A☺←[2JB");
    EXPECT_EQ(screen->trimmed_row(10), "    Fich: /:←c      .MO5");
    EXPECT_EQ(screen->trimmed_row(11), "    Rep : ⌂");
    EXPECT_EQ(screen->trimmed_row(3), "2 libellé(s) déclaré(s).");
}

// Runs the list on a table of `count` labels with the keys; the list must end by Q.
struct ListRun {
    // All the work is done in the constructor, after the harness member exists. The table pointer
    // refers into that same harness, so the object is used where it was built and not copied.
    explicit ListRun(int count, const std::string& keys,
                     services::Machine machine = services::Machine::mo5) {
        table = &prepare(h);
        fill(*table, count);
        h.context().target_machine = machine;
        h.terminal.keys(keys);
        returned = h.run([&] { labels::label_list(h.context(), *table); });
    }
    Harness h;
    labels::LabelTable* table = nullptr;
    bool returned = false;
};

TEST(LabelList, PagingAndTheCommandLine) {
    struct Case {
        int count;
        const char* keys;
        int page;
        bool beep;
    };
    // Paging stops at both ends without a beep: 5 labels have pages 0 and 1, so "++" stays on 1,
    // and "-" on page 0 does nothing. Keys that are no command here, M and the arrow sequences
    // among them, beep and leave the page alone.
    const Case cases[] = {
        {5, "+Q", 1, false},  {5, "++Q", 1, false},    {5, "+-Q", 0, false},
        {0, "+-Q", 0, false}, {9, "++Q", 2, false},    {5, "-Q", 0, false},
        {5, "MQ", 0, true},   {5, "\x1b[AQ", 0, true}, {5, "\x1b[CQ", 0, true},
        {5, "xQ", 0, true},   {5, "qQ", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + c.keys);
        ListRun run(c.count, c.keys);
        EXPECT_TRUE(run.returned);
        EXPECT_EQ(beeped(run.h), c.beep);
        auto screen = run.h.screen();
        EXPECT_EQ(screen->trimmed_row(23), kCommands);
        if (c.count > 0) {
            // Label numbers are right-aligned on two columns, hence the space before those under
            // 10: page 2 starts with " 9".
            EXPECT_EQ(screen->trimmed_row(5).substr(0, 3),
                      (c.page * 4 + 1 < 10 ? " " : "") + std::to_string(c.page * 4 + 1) + " ");
        }
    }
}

// The page belongs to one call of the list and not to the session: the same harness and table are
// used twice, and the second call must forget page 2.
TEST(LabelList, ListStartsOnTheFirstPage) {
    Harness h;
    labels::LabelTable& table = prepare(h);
    fill(table, 9);
    h.terminal.keys("++Q");
    ASSERT_TRUE(h.run([&] { labels::label_list(h.context(), table); }));
    EXPECT_EQ(page_shown(h), 2);
    // A second list, as the next L run opens it, starts again from the first page.
    h.terminal.keys("Q");
    ASSERT_TRUE(h.run([&] { labels::label_list(h.context(), table); }));
    EXPECT_EQ(h.screen()->trimmed_row(5), " 1  Lib : LIBELLE 1");
}

TEST(LabelList, RemoveByNumber) {
    ListRun run(5, "R2\rQ");
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.table->count, 4);
    EXPECT_EQ(record_of(*run.table, 2), numbered(3));
    // Labels 3 to 5 move down one slot and the count drops to 4, but slot 5 is not cleared: it
    // still holds its old bytes, now past the end of the table.
    EXPECT_EQ(record_of(*run.table, 5), numbered(5));
    const std::string& output = run.h.terminal.output();
    // The prompt is looked for in the raw output, since the list redraws the screen after the
    // removal and nothing of it is left there.
    EXPECT_NE(output.find("Num\xc3\xa9ro du libell\xc3\xa9 \xc3\xa0 supprimer ? 2"),
              std::string::npos);

    // The prompt stands alone on row 23: the command lines are cleared.
    Harness h;
    labels::LabelTable& table = prepare(h);
    fill(table, 5);
    h.terminal.keys("R");
    // The script stops right after R, so the run ends while the number is awaited and the screen
    // can be looked at with the prompt still on it. The prompt has 31 characters and a space,
    // which puts the cursor in column 33.
    EXPECT_FALSE(h.run([&] { labels::label_list(h.context(), table); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(23), "Numéro du libellé à supprimer ?");
    EXPECT_EQ(screen->cursor_row(), 23);
    EXPECT_EQ(screen->cursor_column(), 33);
}

TEST(LabelList, RemovingTheOnlyEntryOfTheLastPageShowsThePageBefore) {
    // Page 1 holds label 5 alone. Once a label is removed, 4 are left, (4 - 1) / 4 = 0, and the
    // list falls back to page 0 instead of showing an empty page.
    ListRun run(5, "+R1\rQ");
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(page_shown(run.h), 0);
    EXPECT_EQ(run.table->count, 4);
}

TEST(LabelList, AddingAFifthLabelShowsTheSecondPage) {
    // After A come the three answers of the form: a label, an empty directory and a file name.
    // Letters are stored in upper case, the name is padded to 8 characters, and a name without a
    // drive gets drive byte 1.
    ListRun run(4, "Anouveau\r\rjeu.mo5\rQ");
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.table->count, 5);
    EXPECT_EQ(page_shown(run.h), 1);
    EXPECT_EQ(record_of(*run.table, 5), label_record("NOUVEAU", 1, "JEU     ", "MO5", ""));
    EXPECT_EQ(run.h.screen()->trimmed_row(5), " 5  Lib : NOUVEAU");
}

TEST(LabelList, FullTableSaysSoThenShowsTheLastPage) {
    // The x only acknowledges the message. The list then moves from page 0 to page 4, labels 17 to
    // 20, although nothing was added.
    ListRun run(20, "AxQ");
    ASSERT_TRUE(run.returned);
    EXPECT_EQ(run.table->count, 20);
    EXPECT_EQ(page_shown(run.h), 4);
    EXPECT_TRUE(beeped(run.h));
    EXPECT_NE(run.h.terminal.output().find("\x1b[20;15HPlus de place"), std::string::npos);
    EXPECT_EQ(run.h.screen()->trimmed_row(5), "17  Lib : LIBELLE 17");
}

TEST(LabelForm, RefusedAnswersAreAskedAgain) {
    struct Case {
        const char* why;
        services::Machine machine;
        const char* keys;
        std::string record;
    };
    // Each key string mixes refused answers with good ones, and the record shows which were kept.
    // In the first case "9:jeu.mo5" ends up as drive byte 10, name "JEU" and extension "MO5". In
    // the last two, nothing carries over from a refused answer: "JEU" is not completed with an
    // earlier ".MO5", and the 9 of "9:" does not reach C.TO7, whose drive byte is 1.
    const Case cases[] = {
        {"every refusal on the way", services::Machine::mo5,
         "\rjeu\r"                               // empty label, then JEU
         "\\JEUX\rA B\rA-B\rjeux/mo5\r"          // directory
         "\rA:JEU.MO5\rJEU.TO7\r1:ABCDEFGH.MO5"  // the 14th key ends the field
         "JEU.MO\r9:jeu.mo5\r",
         label_record("JEU", 10, "JEU     ", "MO5", "JEUX/MO5")},
        {"empty directory, eight-letter name", services::Machine::mo5, "x\r\rABCDEFGH.MO5\r",
         label_record("X", 1, "ABCDEFGH", "MO5", "")},
        {"backslash inside a directory", services::Machine::mo5, "y\rA\\B\r0:Y.MO5\r",
         label_record("Y", 1, "Y       ", "MO5", "A\\B")},
        {"TO7 file", services::Machine::to7, "z\r\rJEU.MO5\rJEU.TO7\r",
         label_record("Z", 1, "JEU     ", "TO7", "")},
        {"32-character label", services::Machine::mo5,
         "abcdefghijklmnopqrstuvwxyz012345\r\rA.MO5\r",
         label_record("ABCDEFGHIJKLMNOPQRSTUVWXYZ012345", 1, "A       ", "MO5", "")},
        {"name past 8 characters keeps no extension", services::Machine::mo5,
         "w\r\rABCDEFGHI.MO5\rB.MO5\r", label_record("W", 1, "B       ", "MO5", "")},
        {"no extension after a refused one", services::Machine::mo5, "v\r\rA-B.MO5\r\rJEU\rB.MO5\r",
         label_record("V", 1, "B       ", "MO5", "")},
        {"no extension after a refused one, TO7 file", services::Machine::to7,
         "u\r\rJEU.MO5\rJ-U.TO7\r9:\rC.TO7\r", label_record("U", 1, "C       ", "TO7", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Harness h;
        // The file name and the target machine are set separately here, so they have to be kept in
        // step: the machine decides which extension the form accepts.
        labels::LabelTable& table =
            prepare(h, c.machine == services::Machine::to7 ? "MENU2.TO7" : "XMENU.MO5");
        fill(table, 3);
        h.context().target_machine = c.machine;
        // The form edits an entry that already exists, so number 4 is appended behind the three
        // filled labels first. Label 3 is compared at the end to catch a write into the
        // neighbouring slot.
        ASSERT_TRUE(labels::append_entry(table, 4));
        h.terminal.keys(c.keys);
        ASSERT_TRUE(h.run([&] { labels::label_form(h.context(), table, 4); }));
        EXPECT_TRUE(h.terminal.script_done());
        EXPECT_EQ(record_of(table, 4), c.record);
        EXPECT_EQ(record_of(table, 3), numbered(3));
    }
}

TEST(LabelForm, PromptsAndAnswersStandOnTheirRows) {
    Harness h;
    labels::LabelTable& table = prepare(h);
    fill(table, 0);
    ASSERT_TRUE(labels::append_entry(table, 1));
    // JEU.TO7 is refused before 9:jeu.mo5 is taken, so row 14 also shows that the second answer
    // replaced the first completely.
    h.terminal.keys("jeu\rjeux\rJEU.TO7\r9:jeu.mo5\r");
    ASSERT_TRUE(h.run([&] { labels::label_form(h.context(), table, 1); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                    CONFIGURATEUR DE XMENU.MO5");
    EXPECT_EQ(screen->trimmed_row(10), "Libellé :JEU");
    EXPECT_EQ(screen->trimmed_row(12), "Répertoire : JEUX");
    EXPECT_EQ(screen->trimmed_row(14), "Fichier à charger : 9:JEU.MO5");
    // The answers are typed in normal video.
    for (const auto& [row, column] : {std::pair{10, 10}, std::pair{12, 14}, std::pair{14, 21}}) {
        EXPECT_FALSE(screen->reverse(row, column)) << row;
    }
}

TEST(LabelForm, RefusedAnswerIsAskedAgainOnACleanRow) {
    // The script ends while the answer is asked again: its row holds the prompt alone and
    // the cursor waits right after it.
    struct Case {
        const char* keys;
        int row;
        const char* prompt;
        int column;
    };
    // Every case passes the earlier fields and then gives one bad answer: an empty label, a
    // directory starting with a backslash, a letter as drive, a TO7 file for an MO5 menu. The
    // column is the one after the prompt and its space, as 9 + 1 = 10 for the label.
    const Case cases[] = {
        {"\r", 10, "Libellé :", 10},
        {"jeu\r\\x\r", 12, "Répertoire :", 14},
        {"jeu\r\rA:JEU.MO5\r", 14, "Fichier à charger :", 21},
        {"jeu\r\rJEU.TO7\r", 14, "Fichier à charger :", 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Harness h;
        labels::LabelTable& table = prepare(h);
        fill(table, 0);
        ASSERT_TRUE(labels::append_entry(table, 1));
        h.terminal.keys(c.keys);
        EXPECT_FALSE(h.run([&] { labels::label_form(h.context(), table, 1); }));
        auto screen = h.screen();
        EXPECT_EQ(screen->trimmed_row(c.row), c.prompt);
        EXPECT_EQ(screen->cursor_row(), c.row);
        EXPECT_EQ(screen->cursor_column(), c.column);
    }
}

TEST(LabelList, EveryKeyIsOneWrite) {
    // Paging, beeps, a removal typed on a line, a label added through the form, a full
    // table: each key is read on its own and answered with one write of the whole frame.
    const std::string keys = "+-mR2\rAab\rc/d\rjeu.to7\rjeu.mo5\r+-";
    Harness h;
    labels::LabelTable& table = prepare(h);
    fill(table, 19);
    // One chunk per key, because keys queued together could be read at once and the count of
    // writes would no longer match the keys.
    for (char key : keys) h.terminal.keys(std::string(1, key));
    h.terminal.keys("A").keys("x");
    EXPECT_FALSE(h.run([&] { labels::label_list(h.context(), table); }));
    // 19 labels less the one removed, plus the one added, plus one for the last A: a new label
    // counts as soon as its form opens, although only "x" was typed into it.
    EXPECT_EQ(table.count, 20);
    // One write before each key is read, and one before the read that found no more.
    EXPECT_EQ(h.terminal.write_calls(), static_cast<int>(keys.size()) + 2 + 1);
}

TEST(LabelList, GarbageInEverySlotIsShownAndPrintedWithinTheSlots) {
    // A file from elsewhere: 20 labels whose every byte is program-like filler.
    const MenuImage image = MenuImage(2600, 3).count(20);
    Harness h;
    labels::LabelTable& table = prepare(h);
    ASSERT_TRUE(
        (labels::MenuCodec::parse(std::vector<std::uint8_t>(image.bytes.begin(), image.bytes.end()),
                                  table) == files::ParseResult::parsed));
    std::string keys;
    // Six steps forward on five pages: the surplus ones must stay on page 4.
    for (int page = 0; page < 6; ++page) keys += "+";
    h.terminal.keys(keys + "Q");
    ASSERT_TRUE(h.run([&] { labels::label_list(h.context(), table); }));
    EXPECT_EQ(page_shown(h), 4);
    labels::print_menu_file(h.console, table);
    EXPECT_EQ(h.printer.bytes.substr(0, 22), "\f**************** [20]");
    EXPECT_NE(h.printer.bytes.find("[20]  Lib : "), std::string::npos);
    // Nothing of the table changed: the write would give back the file's own bytes.
    const std::vector<std::uint8_t> written = labels::MenuCodec::bytes(table);
    // One count byte and 20 records of 32 + 1 + 8 + 3 + 64 = 108 bytes make 2161. They start at
    // offset 177, so a file needs at least 177 + 2161 = 2338 bytes.
    EXPECT_EQ(std::string(written.begin(), written.end()), image.bytes.substr(177, 2161));
}

// A loaded file in a scratch directory, for the save flow.
struct SaveRun {
    // The file operations passed in are used by the harness until it is destroyed, so a test
    // declares them before its SaveRun.
    explicit SaveRun(FaultyFileOps* files = nullptr) : h(files) {
        image.count(3).slot(1, numbered(1)).slot(2, numbered(2)).slot(3, numbered(3));
        write_file("XMENU.MO5", image.bytes);
        table = &prepare(h);
        // EXPECT is used since ASSERT returns from the function on failure, which GoogleTest does
        // not allow in a constructor.
        EXPECT_EQ(services::load_file<labels::MenuCodec>(
                      h.context(), h.context().current_file.name.data(), *table),
                  services::OpenOutcome::opened);
    }
    // The file is closed while the harness and the directory still exist; the members are
    // destroyed only after this body.
    ~SaveRun() { services::close_current_file(h.context()); }
    bool save(const std::string& keys) {
        h.terminal.keys(keys);
        return h.run([&] { labels::save_menu_file(h.context(), *table); });
    }
    // Members are built in this order and destroyed in reverse: the directory has to exist before
    // the file is written, and to outlast the harness that has the file open.
    ScopedTempDir dir;
    MenuImage image{2700};
    Harness h;
    labels::LabelTable* table = nullptr;
};

const char kValidation[] = "Validation des modifications dans:  XMENU.MO5  (O/N)";

TEST(LabelSave, NoWritesNothingAndOffersNoPrintout) {
    SaveRun run;
    ASSERT_TRUE(labels::remove_entry(*run.table, 1));
    // The x is no answer and beeps; N then ends the dialogue. The removal stays in memory, and the
    // file keeps its three labels.
    ASSERT_TRUE(run.save("xN"));
    EXPECT_TRUE(beeped(run.h));
    EXPECT_EQ(read_file("XMENU.MO5"), run.image.bytes);
    auto screen = run.h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                    CONFIGURATEUR DE XMENU.MO5");
    EXPECT_TRUE(screen->reverse_span(1, 20, 47));
    for (int row = 2; row <= 25; ++row) {
        if (row != 10) {
            EXPECT_EQ(screen->trimmed_row(row), "") << row;
        }
    }
    EXPECT_EQ(screen->trimmed_row(10), std::string(kValidation) + "N");
    // The reversed part is the name with one space on each side: the question's first 34
    // characters and a space come before column 36, the name fills 37 to 45, and column 47 is
    // plain again.
    EXPECT_TRUE(screen->reverse_span(10, 36, 46));
    EXPECT_FALSE(screen->reverse(10, 47));
    // The whole output is searched and not just the screen, so a question that was shown and then
    // erased would be found too.
    EXPECT_EQ(run.h.terminal.output().find("imprimante"), std::string::npos);
    EXPECT_EQ(run.h.printer.printouts, 0);
}

TEST(LabelSave, YesWritesTheTableAndSaysSo) {
    SaveRun run;
    ASSERT_TRUE(labels::remove_entry(*run.table, 1));
    // The script ends at the key that acknowledges the message.
    EXPECT_FALSE(run.save("O"));
    auto screen = run.h.screen();
    // The question's screen is cleared first: nothing else stands on it, not even the title.
    for (int row = 1; row <= 25; ++row) {
        if (row != 10 && row != 20) {
            EXPECT_EQ(screen->trimmed_row(row), "") << row;
        }
    }
    EXPECT_EQ(screen->trimmed_row(10), "XMENU.MO5 mis à jour");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    MenuImage expected = run.image;
    // Only the count and the first two slots differ from the loaded image. Slot 3 keeps its old
    // record past the count, and the bytes around the table are as they were.
    expected.count(2).slot(1, numbered(2)).slot(2, numbered(3));
    EXPECT_EQ(read_file("XMENU.MO5"), expected.bytes);
}

TEST(LabelSave, PrintoutAfterTheWrite) {
    SaveRun run;
    ASSERT_TRUE(
        run.save("Ox"
                 "O"));
    auto screen = run.h.screen();
    for (int row = 1; row <= 25; ++row) {
        if (row != 12) {
            EXPECT_EQ(screen->trimmed_row(row), "") << row;
        }
    }
    EXPECT_EQ(screen->trimmed_row(12),
              "Voulez-vous sortir sur imprimante le contenu de XMENU.MO5 (O/N) ?O");
    // Nothing changed: the same bytes are written again.
    EXPECT_EQ(read_file("XMENU.MO5"), run.image.bytes);
    // The expected bytes come from printing the same table directly on another harness, so this
    // test checks that the dialogue prints the saved table and leaves the layout to other tests.
    Harness reference;
    reference.run([&] { labels::print_menu_file(reference.console, *run.table); });
    EXPECT_EQ(run.h.printer.bytes, reference.printer.bytes);
    EXPECT_EQ(run.h.printer.printouts, 1);

    SaveRun declined;
    ASSERT_TRUE(declined.save("OxN"));
    EXPECT_EQ(declined.h.printer.printouts, 0);
}

TEST(LabelSave, FailedSaveSaysSoAndOffersNoPrintout) {
    FaultyFileOps files;
    SaveRun run(&files);
    // Every fsync from the first one on fails, after the file has been loaded. The save must then
    // report failure and leave the old contents in place, not a partly written file.
    files.fail_calls_from(Op::fsync, 1, EIO);
    ASSERT_TRUE(labels::remove_entry(*run.table, 1));
    ASSERT_TRUE(run.save("Ox"));
    auto screen = run.h.screen();
    EXPECT_EQ(screen->trimmed_row(10), "mise à jour de XMENU.MO5 impossible");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    EXPECT_EQ(screen->trimmed_row(1), "");
    EXPECT_EQ(read_file("XMENU.MO5"), run.image.bytes);
    EXPECT_EQ(run.h.terminal.output().find("imprimante"), std::string::npos);
}

TEST(LabelSave, YesWritesEvenWhenNothingChanged) {
    // Nothing changed, yet the table is written: a disk that takes no write says so.
    FaultyFileOps files;
    SaveRun run(&files);
    // Both write calls are made to fail, so the test does not depend on which of them the save
    // uses. The failure message proves that a write was tried although the table is unchanged.
    files.fail_calls_from(Op::write, 1, ENOSPC);
    files.fail_calls_from(Op::pwrite, 1, ENOSPC);
    ASSERT_TRUE(run.save("Ox"));
    EXPECT_EQ(run.h.screen()->trimmed_row(10), "mise à jour de XMENU.MO5 impossible");
    EXPECT_EQ(read_file("XMENU.MO5"), run.image.bytes);
}

TEST(LabelSave, FileChangedMeanwhileAndNotReplaced) {
    SaveRun run;
    // Cut from 2700 to 2600 bytes, the file differs in size from the one that was loaded, as if
    // another program had rewritten it in between.
    const std::string changed = run.image.bytes.substr(0, 2600);
    write_file("XMENU.MO5", changed);
    // O confirms the save, N declines to replace the changed file, and x acknowledges that nothing
    // was written.
    ASSERT_TRUE(run.save("ONx"));
    auto screen = run.h.screen();
    EXPECT_EQ(screen->trimmed_row(12), "Fichier modifié depuis sa lecture, le remplacer (O/N) ?N");
    EXPECT_EQ(screen->trimmed_row(10), "XMENU.MO5 : rien n'a été écrit");
    EXPECT_EQ(read_file("XMENU.MO5"), changed);
    EXPECT_EQ(run.h.terminal.output().find("imprimante"), std::string::npos);
}

// The whole L run from the name dialogue.
struct EditorRun {
    // The name is the one offered in the dialogue, and the keys start with the answer to it: a
    // bare Enter keeps it. No directory is made here, so a test that needs files creates its own
    // first.
    EditorRun(const std::string& keys, const char* name = "XMENU.MO5") {
        table = &prepare(h, name);
        h.terminal.keys(keys);
        returned = h.run([&] { labels::label_editor(h.context(), *table); });
    }
    Harness h;
    labels::LabelTable* table = nullptr;
    bool returned = false;
};

TEST(LabelEditorRun, RefusedNameEndsTheRun) {
    ScopedTempDir dir;
    // "ABC" has no extension and is refused; x acknowledges the error. The run ends there instead
    // of asking again, and no file is created.
    EditorRun run("ABC\rx");
    EXPECT_TRUE(run.returned);
    EXPECT_TRUE(run.h.terminal.script_done());
    EXPECT_EQ(run.h.screen()->trimmed_row(18),
              "Erreur sur le type de fichier [.MO5 ou .TO7 autorisé]");
    EXPECT_TRUE(directory_listing(".").empty());
}

TEST(LabelEditorRun, DeclinedCreationEndsTheRun) {
    ScopedTempDir dir;
    write_file("xmenu.mo5", MenuImage(2600).count(1).bytes);
    EditorRun run("jeux.mo5\rN");
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.h.screen()->trimmed_row(18), "Fichier inexistant voulez-vous le créer (O/N) ?N");
    // The existing file shows that a declined creation neither adds a file nor touches the one
    // already there.
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"xmenu.mo5"});
}

TEST(LabelEditorRun, CreatedFileIsEditedAtOnce) {
    ScopedTempDir dir;
    const MenuImage reference = MenuImage(3000).count(6);
    write_file("XMENU.TO7", reference.bytes);
    // O creates the file, Q leaves the list and N declines to save, so what is on disk comes from
    // the creation alone. Its length of 3000 is that of XMENU.TO7, but it holds one OCDOS label
    // where that file has 6.
    EditorRun run(
        "menu2.to7\rO"
        "Q"
        "N",
        "XMENU.MO5");
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.h.context().target_machine, services::Machine::to7);
    EXPECT_EQ(run.table->count, 1);
    EXPECT_EQ(record_of(*run.table, 1), label_record("OCDOS", 1, "OCDOS   ", "TO7", ""));
    EXPECT_FALSE(run.h.context().current_file.handle.is_open());
    const std::string created = read_file("MENU2.TO7");
    EXPECT_EQ(created.size(), 3000u);
    EXPECT_EQ(run.h.terminal.output().find("FICHIER ABSENT"), std::string::npos);
}

TEST(LabelEditorRun, MachineOfTheChosenFile) {
    struct Case {
        const char* keys;
        const char* file;
        services::Machine machine;
    };
    // The extension of the chosen name sets the machine. A name is turned to upper case as a
    // whole, and a drive letter stays part of it: "a:prog.mo5" opens the file called "A:PROG.MO5".
    const Case cases[] = {
        {"\rQN", "XMENU.MO5", services::Machine::mo5},
        {"menu2.to7\rQN", "MENU2.TO7", services::Machine::to7},
        {"a:prog.mo5\rQN", "A:PROG.MO5", services::Machine::mo5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ScopedTempDir dir;
        write_file(c.file, MenuImage(2600).count(2).bytes);
        EditorRun run(c.keys);
        EXPECT_TRUE(run.returned);
        EXPECT_EQ(run.h.context().target_machine, c.machine);
        EXPECT_EQ(run.table->count, 2);
        EXPECT_EQ(std::string(run.h.context().current_file.name.data()), c.file);
    }
}

TEST(LabelEditorRun, DefectiveFileIsReportedAndNeverWritten) {
    struct Case {
        const char* why;
        std::string bytes;
    };
    // Each file breaks one rule: more than 20 labels, a byte before the table that is not
    // accepted, one byte less than the 2338 needed, and no bytes at all.
    const Case cases[] = {
        {"21 labels", MenuImage(2600).count(21).bytes},
        {"byte 176 is 0x01", MenuImage(2600).count(2).at(176, 1).bytes},
        {"2337 bytes", MenuImage(2337).count(2).bytes},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ScopedTempDir dir;
        write_file("XMENU.MO5", c.bytes);
        EditorRun run("\rx");
        EXPECT_TRUE(run.returned);
        auto screen = run.h.screen();
        EXPECT_EQ(screen->trimmed_row(1), "                    CONFIGURATEUR DE XMENU.MO5");
        EXPECT_EQ(screen->trimmed_row(13), kMissing);
        EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
        EXPECT_EQ(read_file("XMENU.MO5"), c.bytes);
        EXPECT_FALSE(run.h.context().current_file.handle.is_open());
    }
}

TEST(LabelEditorRun, EmptyReferenceGivesAnEmptyFileThatDoesNotLoad) {
    ScopedTempDir dir;
    write_file("xmenu.mo5", "");
    // The new file takes its bytes from the menu file already present, which is empty here.
    // Creation succeeds, and it is the load right after it that reports the file as defective.
    EditorRun run("vide.mo5\rOx");
    EXPECT_TRUE(run.returned);
    EXPECT_EQ(run.h.screen()->trimmed_row(13), kMissing);
    EXPECT_EQ(read_file("VIDE.MO5"), "");
}

TEST(LabelEditorRun, FileEditedOnAnotherTerminal) {
    ScopedTempDir dir;
    const std::string bytes = MenuImage(2600).count(2).bytes;
    write_file("XMENU.MO5", bytes);
    const int other = ::open("XMENU.MO5", O_RDWR);
    ASSERT_GE(other, 0);
    // An flock lock belongs to the open file and not to the process, so a second open by the
    // editor in this same process conflicts just as another terminal's would. LOCK_NB makes the
    // test fail instead of hang if the lock cannot be had.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EditorRun run("\rx");
    ::close(other);
    EXPECT_TRUE(run.returned);
    auto screen = run.h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                    CONFIGURATEUR DE XMENU.MO5");
    EXPECT_EQ(screen->trimmed_row(18), "Fichier en cours de modification sur un autre terminal");
    EXPECT_EQ(read_file("XMENU.MO5"), bytes);
}

}  // namespace
}  // namespace orbiconf::testing
