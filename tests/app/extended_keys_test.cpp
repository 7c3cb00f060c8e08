// What each extended key, F1 and Esc do on every kind of screen, through the whole key path:
// terminal bytes, decoder, read_key, the screen. PgDn and PgUp do exactly what "+" and "-"
// do; Home, End, Ins, Del and F2 do what a key the screen does not want does (a beep or
// nothing), never what a letter does; in a text entry none of them, nor Esc, is stored. Esc
// leaves a dialogue for the screen it came from; elsewhere it is a key like any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>

#include "support/harness.hpp"
#include "support/reference_run.hpp"
#include "support/reference_screens.hpp"
#include "support/same_screen.hpp"

namespace orbiconf::testing {
namespace {

// What the program wrote on the terminal, from its menu on the reference files.
std::string run_keys(const std::string& keys) {
    return run_on_reference_files(keys).output;
}

std::ptrdiff_t beeps(const std::string& output) {
    return std::count(output.begin(), output.end(), '\a');
}

const std::string kPgDn = "\x1b[6~";
const std::string kPgUp = "\x1b[5~";
const std::string kHome = "\x1b[H";
const std::string kEnd = "\x1b[F";
const std::string kIns = "\x1b[2~";
const std::string kDel = "\x1b[3~";
const std::string kF1 = "\x1bOP";
const std::string kF2 = "\x1bOQ";
const std::string kEsc = "\x1b";

// What a key does on a screen.
enum class Effect {
    like_plus,      // exactly what "+" does there
    like_minus,     // exactly what "-" does there
    like_unwanted,  // exactly what "!", a key the screen has no use for, does there
    like_any_key,   // exactly what "x" does there (a prompt that takes any key)
    beep_only,      // one beep, nothing stored or drawn (a text entry)
    back,           // the dialogue is left: the screen it came from is shown again
};

struct Screen {
    const char* name;
    std::string reach;  // keys from the menu to the screen
    const char* help;   // a text of its help box
};

const Screen kMenu{"main menu", "", "Menu principal"};
const Screen kLabelList{"label list", "l\r", "Liste des libell"};
const Screen kLabelSave{"label save question", "l\rq", "crit les modifications dans le fichier"};
const Screen kNameDialogue{"name dialogue", "l",
                           "Entr\xC3\xA9"
                           "e seule : garde XMENU.MO5"};
const Screen kNetworkName{"network name dialogue", "s",
                          "Entr\xC3\xA9"
                          "e seule : garde OC3.DAT"};
const Screen kLabelForm{"label form", "l\ra", "32 caract"};
const Screen kLabelDirectory{"label form, directory", "l\raLIB\r", "(pas de \\ en t"};
const Screen kLabelFile{"label form, file", "l\raLIB\r\r", "NOM.MO5 ou d:NOM.MO5"};
const Screen kNumberLine{"removal number line", "l\rr", "x puis Entr"};
const Screen kCreateQuestion{"creation question", "lNEW.MO5\r", "Création du fichier"};
const Screen kAnyKey{"message and any key", "lABC\r", "Toute touche : continue"};
const Screen kDiskPage{"disk page", "s\r", "Lecteurs MS-DOS"};
const Screen kReturnFile{"network page, return file", "s\r+",
                         "Q : garde ce qui est tap\xC3\xA9 et termine toute la configuration"};
const Screen kNetworkPrinter{"network page, printer field", "s\r+\x1b[B", "Configuration du r"};
const Screen kSignatureList{"signature list", "s\r++", "Liste des signatures"};
const Screen kSignatureNumber{"signature modification number", "s\r++m",
                              "Le num\xC3\xA9ro d'une signature de la page"};
const Screen kSignatureFile{"signature modification file", "s\r++m1\r",
                            "Entr\xC3\xA9"
                            "e seule : garde le fichier"};
const Screen kSignatureRemoval{"signature removal number line", "s\r++r",
                               "Le num\xC3\xA9ro d'une signature de la liste"};
const Screen kSignatureForm{"signature form", "s\r++a", "la nouvelle signature"};
const Screen kPrinterList{"printer list", "p", "Liste des imprimantes"};
const Screen kPrinterDigit{"printer number", "pm", "n'est pas demand"};
const Screen kPermuteDigit{"permutation number", "pp", "n'est pas demand"};
const Screen kPrinterQuestion{"printer question", "pm0", "Validation du num"};
const Screen kPrinterName{"printer name", "pm0oo", "17 caract"};
const Screen kPrinterType{"printer type choice", "pm0oo\r",
                          "liste des imprimantes, rien n'est chang"};
const Screen kTranscodingPage{"transcoding page", kKeysToTranscodingPage, "Table de transcodage"};
const Screen kTranscodingEdit{"transcoding edit mode", std::string(kKeysToTranscodingPage) + "m",
                              "quitte le mode modification, la page comme avant"};

// Home, End, Ins, Del and F2 as one group: every screen answers them alike.
const std::string* const kInertKeys[] = {&kHome, &kEnd, &kIns, &kDel, &kF2};

struct ScreenKind {
    const Screen& screen;
    Effect page_down, page_up, inert, escape;
    const Screen* back = nullptr;  // where Esc goes back to
};

const ScreenKind kScreens[] = {
    // The menu ignores "+", "-" and every other key; Esc too.
    {kMenu, Effect::like_plus, Effect::like_minus, Effect::like_unwanted, Effect::like_unwanted},
    // Lists page on "+" and "-" and beep at the rest.
    {kLabelList, Effect::like_plus, Effect::like_minus, Effect::like_unwanted,
     Effect::like_unwanted},
    {kSignatureList, Effect::like_plus, Effect::like_minus, Effect::like_unwanted,
     Effect::like_unwanted},
    {kPrinterList, Effect::like_plus, Effect::like_minus, Effect::like_unwanted,
     Effect::like_unwanted},
    {kTranscodingPage, Effect::like_plus, Effect::like_minus, Effect::like_unwanted,
     Effect::like_unwanted},
    {kDiskPage, Effect::like_plus, Effect::like_minus, Effect::like_unwanted,
     Effect::like_unwanted},
    // Yes/no questions beep at everything but O and N: End no longer answers yes. Esc
    // takes the validation question back.
    {kLabelSave, Effect::like_plus, Effect::like_minus, Effect::like_unwanted, Effect::back,
     &kLabelList},
    {kCreateQuestion, Effect::like_plus, Effect::like_minus, Effect::like_unwanted,
     Effect::like_unwanted},
    {kPrinterQuestion, Effect::like_plus, Effect::like_minus, Effect::like_unwanted,
     Effect::like_unwanted},
    // Fields that take a few keys and ignore the others.
    {kNetworkPrinter, Effect::like_plus, Effect::like_minus, Effect::like_unwanted,
     Effect::like_unwanted},
    {kPrinterDigit, Effect::like_plus, Effect::like_minus, Effect::like_unwanted, Effect::back,
     &kPrinterList},
    {kPermuteDigit, Effect::like_plus, Effect::like_minus, Effect::like_unwanted, Effect::back,
     &kPrinterList},
    {kPrinterType, Effect::like_plus, Effect::like_minus, Effect::like_unwanted, Effect::back,
     &kPrinterList},
    {kTranscodingEdit, Effect::like_plus, Effect::like_minus, Effect::like_unwanted, Effect::back,
     &kTranscodingPage},
    // Text entries store none of them; only the return file ends at PgDn, as at "+". Esc
    // leaves the dialogue, but not the return file, a field of its page.
    {kNameDialogue, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back, &kMenu},
    {kNetworkName, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back, &kMenu},
    {kLabelForm, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back,
     &kLabelList},
    {kLabelDirectory, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back,
     &kLabelList},
    {kLabelFile, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back,
     &kLabelList},
    {kPrinterName, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back,
     &kPrinterList},
    {kNumberLine, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back,
     &kLabelList},
    {kSignatureNumber, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back,
     &kSignatureList},
    {kSignatureFile, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back,
     &kSignatureList},
    {kSignatureRemoval, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back,
     &kSignatureList},
    {kSignatureForm, Effect::beep_only, Effect::beep_only, Effect::beep_only, Effect::back,
     &kSignatureList},
    {kReturnFile, Effect::like_plus, Effect::beep_only, Effect::beep_only, Effect::beep_only},
    // A prompt for any key takes these as any key.
    {kAnyKey, Effect::like_any_key, Effect::like_any_key, Effect::like_any_key,
     Effect::like_any_key},
};

void check(const Screen& screen, const char* key_name, const std::string& key, Effect effect,
           const Screen* back = nullptr) {
    SCOPED_TRACE(std::string(screen.name) + ", " + key_name);
    const std::string reached = run_keys(screen.reach);
    const std::string pressed = run_keys(screen.reach + key);
    switch (effect) {
        case Effect::like_plus:
            EXPECT_EQ(pressed, run_keys(screen.reach + "+"));
            break;
        case Effect::like_minus:
            EXPECT_EQ(pressed, run_keys(screen.reach + "-"));
            break;
        case Effect::like_unwanted:
            EXPECT_EQ(pressed, run_keys(screen.reach + "!"));
            break;
        case Effect::like_any_key:
            EXPECT_EQ(pressed, run_keys(screen.reach + "x"));
            break;
        case Effect::beep_only:
            EXPECT_EQ(pressed, reached + "\a");
            break;
        case Effect::back:
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(beeps(pressed), beeps(reached));
            EXPECT_TRUE(same_screen(VtermScreen(pressed), VtermScreen(run_keys(back->reach))))
                << VtermScreen(pressed).dump();
            break;
    }
}

TEST(ExtendedKeys, EveryScreenAnswersThemAsItsOwnKeys) {
    for (const ScreenKind& kind : kScreens) {
        check(kind.screen, "PgDn", kPgDn, kind.page_down);
        check(kind.screen, "PgUp", kPgUp, kind.page_up);
        for (const std::string* key : kInertKeys) check(kind.screen, "inert key", *key, kind.inert);
        check(kind.screen, "Esc", kEsc, kind.escape, kind.back);
    }
}

// F1 shows the screen's own help over it; the key that closes it is not delivered, and the
// screen is back cell for cell, cursor included, with nothing beeped or changed.
TEST(ExtendedKeys, F1ShowsTheHelpOfEveryScreenAndLeavesItAsItWas) {
    for (const ScreenKind& kind : kScreens) {
        const Screen& screen = kind.screen;
        SCOPED_TRACE(screen.name);
        const std::string reached = run_keys(screen.reach);
        VtermScreen before(reached);
        VtermScreen shown(run_keys(screen.reach + kF1));
        EXPECT_GT(row_holding(shown, screen.help), 0) << shown.dump();
        EXPECT_GT(row_holding(shown, "Ctrl+Z : suspend le programme"), 0) << shown.dump();
        EXPECT_EQ(shown.cursor_row(), row_holding(shown, "Une touche pour revenir"));
        const std::string closed = run_keys(screen.reach + kF1 + "!");
        EXPECT_TRUE(same_screen(before, VtermScreen(closed)));
        EXPECT_EQ(beeps(closed), beeps(reached));
    }
}

}  // namespace
}  // namespace orbiconf::testing
