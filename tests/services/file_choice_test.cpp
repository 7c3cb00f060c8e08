/*
 * Types file names into the choice dialogues and checks the name kept, the verdict and what the
 * screen shows. The two table tests go through choose(), which runs one dialogue in a fresh
 * Harness and hands back its results. The remaining tests call the services directly to look at
 * the entry field itself: its reverse bar, its editing keys and its length limit. Keys are queued
 * before each run, since the dialogue reads them while it runs.
 */
#include "services/file_choice.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

constexpr console::HelpText kNameHelp{"Nom", {}};

// What is left of a dialogue once its Harness is gone.
struct Choice {
    std::string name;
    // 0 for an accepted name, 1 for a refused one; -1 stays if the dialogue never returned.
    int status = -1;
    // Set for menu files only; a network file leaves it empty.
    std::optional<services::Machine> machine;
    std::unique_ptr<VtermScreen> screen;
};

Choice choose(bool menu_file, const std::string& keys) {
    Harness h;
    // Starts from a name the dialogue accepts, so that Enter alone is a valid answer.
    services::set_current_name(h.context().current_file, menu_file ? "XMENU.MO5" : "OC3.DAT");
    h.terminal.keys(keys);
    Choice result;
    // EXPECT and not ASSERT, which needs a function returning void.
    EXPECT_TRUE(h.run([&] {
        if (menu_file) {
            result.machine = services::choose_menu_file(h.context());
            result.status = result.machine ? 0 : 1;
        } else {
            result.status = services::choose_network_file(h.context()) ? 0 : 1;
        }
    }));
    // Keys left over would mean the dialogue ended earlier than the case supposes, for instance
    // without waiting after a refusal.
    EXPECT_TRUE(h.terminal.script_done());
    result.name = h.context().current_file.name.data();
    result.screen = h.screen();
    return result;
}

TEST(FileChoice, MenuFileNames) {
    struct Case {
        const char* typed;
        const char* name;
        bool accepted;
        std::optional<services::Machine> machine;
    };
    using services::Machine;
    // Enter alone keeps the current name, and a drive prefix is allowed. The type must match in
    // full, so .MO5X and .MO fail, and a second dot is refused even when the name ends in .MO5. A
    // refused name is still stored, in capitals.
    const Case cases[] = {
        {"\r", "XMENU.MO5", true, Machine::mo5},
        {"xmenu.to7\r", "XMENU.TO7", true, Machine::to7},
        {"prog.mo5\r", "PROG.MO5", true, Machine::mo5},
        {"a:prog.mo5\r", "A:PROG.MO5", true, Machine::mo5},
        {"abc\r", "ABC", false, std::nullopt},
        {"prog.mo5x\r", "PROG.MO5X", false, std::nullopt},
        {"prog.mo\r", "PROG.MO", false, std::nullopt},
        {"a.b.mo5\r", "A.B.MO5", false, std::nullopt},
        {"prog.dat\r", "PROG.DAT", false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A refusal waits for a key to acknowledge its message.
        Choice result = choose(true, std::string(c.typed) + (c.accepted ? "" : "k"));
        EXPECT_EQ(result.name, c.name);
        EXPECT_EQ(result.status, c.accepted ? 0 : 1);
        EXPECT_EQ(result.machine, c.machine);
        EXPECT_EQ(result.screen->trimmed_row(18),
                  c.accepted ? "" : "Erreur sur le type de fichier [.MO5 ou .TO7 autorisé]");
        EXPECT_EQ(result.screen->trimmed_row(20),
                  c.accepted ? "" : "FRAPPEZ UN CARACTERE POUR CONTINUER");
    }
}

TEST(FileChoice, NetworkFileNames) {
    struct Case {
        const char* typed;
        const char* name;
        bool accepted;
    };
    // XMENU.MO5, good for a menu file, is refused here, and so is A.DAT.DAT despite its ending.
    const Case cases[] = {
        {"\r", "OC3.DAT", true},       {"autre.dat\r", "AUTRE.DAT", true},
        {"oc3.da\r", "OC3.DA", false}, {"xmenu.mo5\r", "XMENU.MO5", false},
        {"reseau\r", "RESEAU", false}, {"a.dat.dat\r", "A.DAT.DAT", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Choice result = choose(false, std::string(c.typed) + (c.accepted ? "" : "k"));
        EXPECT_EQ(result.name, c.name);
        EXPECT_EQ(result.status, c.accepted ? 0 : 1);
        EXPECT_EQ(result.screen->trimmed_row(18),
                  c.accepted ? "" : "Erreur sur le type de fichier [.DAT autorisé]");
    }
}

TEST(FileChoice, DialogueShowsTheNameInAReverseBox) {
    Harness h;
    services::set_current_name(h.context().current_file, "OC3.DAT");
    h.terminal.keys("\r");
    ASSERT_TRUE(h.run([&] { services::enter_file_name(h.context(), kNameHelp); }));
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(13), "modification de :  OC3.DAT");
    // Nine columns for seven characters: OC3.DAT takes 20 to 26, with one reverse space on either
    // side.
    EXPECT_TRUE(screen->reverse_span(13, 19, 27));
    EXPECT_FALSE(screen->reverse(13, 18));
    EXPECT_FALSE(screen->reverse(13, 28));
    // Enter at once: the name is empty but the old one stays visible.
    EXPECT_EQ(h.context().current_file.name[0], '\0');
}

TEST(FileChoice, TypedNameFillsASixteenColumnBar) {
    Harness h;
    services::set_current_name(h.context().current_file, "XMENU.MO5");
    // Split in two because a hex escape takes every hex digit after it: written together, \x7f and
    // c would be read as one number.
    h.terminal.keys(
        "ab\x7f"
        "c\r");
    ASSERT_TRUE(h.run([&] { services::enter_file_name(h.context(), kNameHelp); }));
    auto screen = h.screen();
    EXPECT_STREQ(h.context().current_file.name.data(), "AC");
    // The two letters replace the whole of XMENU.MO5, with nothing of the old name left behind
    // them.
    EXPECT_EQ(screen->text(13, 19, 17), "AC               ");
    EXPECT_TRUE(screen->reverse_span(13, 19, 34));
    EXPECT_FALSE(screen->reverse(13, 35));
}

TEST(FileChoice, BackspaceOnAnEmptyFieldBeeps) {
    Harness h;
    services::set_current_name(h.context().current_file, "OC3.DAT");
    // The old name is on show but is not part of the entry, so there is nothing to erase.
    h.terminal.keys("\x7f\r");
    ASSERT_TRUE(h.run([&] { services::enter_file_name(h.context(), kNameHelp); }));
    EXPECT_NE(h.terminal.output().find('\a'), std::string::npos);
}

TEST(FileChoice, SixteenCharactersFillTheName) {
    Harness h;
    // Twelve letters and .dat make sixteen characters. The z would be a seventeenth and must not
    // reach the name; no Enter is sent, so the entry has to end without one.
    h.terminal.keys(
        "abcdefghijkl.dat"
        "z");
    bool accepted = false;
    ASSERT_TRUE(h.run([&] { accepted = services::choose_network_file(h.context()); }));
    EXPECT_STREQ(h.context().current_file.name.data(), "ABCDEFGHIJKL.DAT");
    EXPECT_TRUE(accepted);
}

}  // namespace
}  // namespace orbiconf::testing
