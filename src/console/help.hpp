#pragma once

#include <span>
#include <string_view>

#include "console/console.hpp"
#include "platform/cp437_text.hpp"

namespace orbiconf::console {

// The keys of a screen or a prompt, in French (code page 437), shown over it on F1: its own
// lines, the lines it shares with the prompts of its kind, the editing keys of a text
// entry, then the keys every screen shares (Ctrl+L, Ctrl+Z, Ctrl+C).
struct HelpText {
    std::string_view title;
    std::span<const std::string_view> lines;
    std::span<const std::string_view> shared = {};
    std::span<const std::string_view> editing = {};
    bool file_written = false;  // after a save: Ctrl+C then loses nothing
};

// Lines that the boxes of several screens share.
inline constexpr std::string_view kNextPageLine = "+ ou Page suiv. : page suivante";
inline constexpr std::string_view kPreviousPageLine = "- ou Page préc. : page précédente"_cp437;
inline constexpr std::string_view kQuitToValidationLine =
    "Q : termine (question de validation des modifications)";
// A file only looked at: Q ends without the validation question.
inline constexpr std::string_view kQuitConsultationLine =
    "Q : termine (consultation seule, rien n'est écrit)"_cp437;
inline constexpr std::string_view kOtherKeysBeepLine = "Toute autre touche : un bip";
inline constexpr std::string_view kOtherKeysIgnoredLine = "Toute autre touche : sans effet";

// The editing keys of every text entry and number line.
inline constexpr std::string_view kTextEntryLines[] = {
    "Retour arrière ou flèche gauche : efface le dernier caractère"_cp437,
    "Autres flèches, Page préc., Page suiv., Début, Fin, Inser, Suppr,"_cp437,
    "  touches de fonction : refusées (un bip)"_cp437,
};

// What every yes-or-no question does with a key that is neither O nor N; each question's
// own lines say what O and N lead to.
inline constexpr std::string_view kYesNoOtherKeysLines[] = {
    "Toute autre touche, Échap compris : un bip, la question attend O ou N"_cp437,
};

// The answers of the question that offers a printout.
inline constexpr std::string_view kPrintoutAnswerLines[] = {
    "O : imprime son contenu",
    "N : pas d'impression",
    "Toute autre touche, Échap compris : un bip"_cp437,
};

// The question that offers a printout once the file is written.
inline constexpr std::string_view kPrintoutOfferLines[] = {
    "Le fichier est écrit."_cp437,
};
inline constexpr HelpText kPrintoutOfferHelp{
    "Impression", kPrintoutOfferLines, kPrintoutAnswerLines, {}, true};

// The same question at the end of a file only looked at.
inline constexpr std::string_view kConsultationPrintoutLines[] = {
    "Consultation seule : rien n'a été écrit."_cp437,
};
inline constexpr HelpText kConsultationPrintoutHelp{"Impression", kConsultationPrintoutLines,
                                                    kPrintoutAnswerLines};

// The key awaited once the file is written.
inline constexpr std::string_view kSavedLines[] = {
    "Le fichier est écrit."_cp437,
    "Toute touche : continue",
};
inline constexpr HelpText kSavedHelp{"Message", kSavedLines, {}, {}, true};

// Makes help the one F1 shows for the life of the object, then puts the previous one back.
class HelpScope {
public:
    HelpScope(Console& console, const HelpText& help)
        : console_(console), previous_(console.help()) {
        console.set_help(&help);
    }
    ~HelpScope() { console_.set_help(previous_); }
    HelpScope(const HelpScope&) = delete;
    HelpScope& operator=(const HelpScope&) = delete;
    HelpScope(HelpScope&&) = delete;
    HelpScope& operator=(HelpScope&&) = delete;

private:
    Console& console_;
    const HelpText* previous_;
};

// The box of lines that show_help draws for help, within the screen: centred, unless that
// hides the row of the cursor (a question), which it then clears when it can.
std::vector<OverlayLine> help_box(const HelpText& help, int cursor_row);

// Shows the console's current help over the screen until a key is pressed; the key is not
// delivered, and the screen comes back as it was.
void show_help(Console& console);

}  // namespace orbiconf::console
