#include "app/command_line.hpp"

#include <string_view>

namespace orbiconf::app {
namespace {

// Alone, this ends the options: whatever follows is an operand, even with a leading dash.
constexpr std::string_view kOptionPrefix = "--";

// The shell a printer command goes through.
#ifdef _WIN32
#define ORBICONF_COMMAND_SHELL "cmd /c"
#else
// A macro rather than a constant, because kUsage joins it to the neighbouring string literals at
// compile time.
#define ORBICONF_COMMAND_SHELL "/bin/sh -c"
#endif

constexpr const char kUsage[] =
    "Usage : orbiconf [--printer DESTINATION] [RÉPERTOIRE | FICHIER]\n"
    "   ou : orbiconf --print FICHIER [FICHIER...]\n"
    "   ou : orbiconf --image IMAGE [--partition N] [--printer DESTINATION]\n"
    "                 [RÉPERTOIRE | FICHIER | --print FICHIER...]\n"
    "   ou : orbiconf -h | --help | -V | --version\n"
    "\n"
    "Éditeur plein écran de la configuration du serveur ORBICLASSE, sur les fichiers\n"
    "du répertoire courant :\n"
    "  S  OC3.DAT (ou tout fichier .DAT) : réseau, disques MS/DOS, signatures ;\n"
    "  P  PRINTER.SYS : les quatre imprimantes et leurs tables de transcodage ;\n"
    "  L  XMENU.MO5, XMENU.TO7 (ou tout fichier .MO5 ou .TO7) : libellés du menu.\n"
    "\n"
    "  RÉPERTOIRE             travaille dans ce répertoire plutôt que dans "
    "le\n"
    "                         répertoire courant\n"
    "  FICHIER                un PRINTER.SYS ou un fichier .MO5, .TO7 ou .DAT : ouvre\n"
    "                         aussitôt son éditeur dans son répertoire, puis s'arrête\n"
    "  --printer FICHIER      ajoute chaque impression au fichier (défaut : PRN)\n"
    "  --printer '|COMMANDE'  envoie chaque impression à " ORBICONF_COMMAND_SHELL
    " COMMANDE,\n"
    "                         par exemple --printer '|lp -o raw'\n"
    "  --print FICHIER...     écrit sur la sortie standard ce que l'éditeur imprimerait\n"
    "                         pour chaque fichier, en texte UTF-8 (chaque ligne\n"
    "                         finie par LF, une ligne vide pour un saut de page),\n"
    "                         puis s'arrête ; plusieurs fichiers : chacun sous\n"
    "                         \"==> NOM <==\", comme le fait head\n"
    "  --image IMAGE          les fichiers du volume FAT de l'image disque IMAGE\n"
    "                         (disquette, disque partitionné ou volume seul),\n"
    "                         modifiés sur place ; RÉPERTOIRE et FICHIER sont des\n"
    "                         chemins dans l'image (ORBI\\OC3.DAT ou /ORBI/OC3.DAT)\n"
    "  --partition N          avec --image : la partition N (1 à 4) de la table MBR\n"
    "                         (défaut : la première partition FAT)\n"
    "  -h, --help             affiche cette aide\n"
    "  -V, --version          affiche la version\n"
    "\n"
    "Un fichier .DAT, .MO5 ou .TO7 absent peut être créé à "
    "partir de "
    "oc3.dat,\n"
    "xmenu.mo5 ou xmenu.to7 du répertoire courant. La fenêtre doit avoir au "
    "moins\n"
    "80 colonnes et 25 lignes. Chaque commande est une touche ; Ctrl+L redessine\n"
    "l'écran, Ctrl+Z suspend, Ctrl+C quitte sans rien écrire.\n"
    "\n"
    "Code de retour : 0 après Q, après l'édition d'un FICHIER donné (quelle que\n"
    "soit la réponse à la validation) ou une impression réussie ; 1 quand l'entrée\n"
    "se ferme, qu'un FICHIER donné n'a pas pu être édité (absent et non créé, en\n"
    "lecture seule et seulement consulté, défectueux, ouvert par un autre orbiconf),\n"
    "qu'un fichier de --print ne se charge pas ou que la sortie ne peut pas être\n"
    "écrite ; 2 pour une erreur dans la ligne de commande ; 128 + numéro du signal\n"
    "après Ctrl+C, SIGTERM ou SIGHUP.\n"
    "\n"
    "Voir orbiconf(1).\n";

// One value per long option; the short forms lead to the same values through their long names.
enum class Option { printer, print, image, partition, help, version };

// What the parser knows of a long option: its spelling, dashes included, its meaning, and whether
// a value must come with it.
struct OptionSpec {
    std::string_view name;
    Option option;
    // When true, a missing or empty value is an error; when false, a value given with "=" is.
    bool takes_argument;
};

// Names are compared whole, so a shortened form such as "--part" is unknown.
constexpr OptionSpec kOptions[] = {
    {"--printer", Option::printer, true}, {"--print", Option::print, true},
    {"--image", Option::image, true},     {"--partition", Option::partition, true},
    {"--help", Option::help, false},      {"--version", Option::version, false},
};

// The short forms, each standing alone (no grouping, no argument).
struct ShortOption {
    std::string_view name;
    // Must be spelled as in kOptions, or find_option will not find the option.
    std::string_view long_name;
};

constexpr ShortOption kShortOptions[] = {
    {"-h", "--help"},
    {"-V", "--version"},
};

// Replaces a short name by its long one, then looks that up, so that "-h" and "--help" give the
// same entry. The pointer leads into the constant table and stays valid; nullptr means an unknown
// name.
const OptionSpec* find_option(std::string_view name) {
    for (const ShortOption& short_option : kShortOptions) {
        if (short_option.name == name) name = short_option.long_name;
    }
    for (const OptionSpec& option : kOptions) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

// The argument quoted as French typography quotes it.
std::string quoted(std::string_view text) {
    std::string out = "« ";
    out += text;
    out += " »";
    return out;
}

// Builds the result for a refused command line, with the program's name put before the message.
ParsedCommandLine failure(std::string message) {
    ParsedCommandLine parsed;
    parsed.error = "orbiconf: " + std::move(message);
    return parsed;
}

// One option as given: its name and value, or why it is refused.
struct OptionRead {
    // A view into the argument itself, valid as long as the caller's arguments are.
    std::string_view name;
    Option option = Option::help;
    std::string value;
    std::string error;  // empty when the option is good
};

// Reads the option at arguments[i] and its value, which is either after "=" or the next
// argument (i then moves past it).
OptionRead read_option(const std::vector<std::string>& arguments, std::size_t& i) {
    const std::string_view argument = arguments[i];
    // Only the first "=" separates: "--printer=a=b" has the name "--printer" and the value "a=b".
    const std::size_t equals = argument.find('=');
    OptionRead read;
    // Without "=", equals is npos and substr returns the whole argument.
    read.name = argument.substr(0, equals);
    const OptionSpec* option = find_option(read.name);
    if (option == nullptr) {
        read.error = "option inconnue " + quoted(argument);
        return read;
    }
    read.option = option->option;
    if (!option->takes_argument) {
        // Refuses "--help=x" instead of dropping the value.
        if (equals != std::string_view::npos) {
            read.error = "l'option " + quoted(read.name) + " ne prend pas d'argument";
        }
    } else if (equals != std::string_view::npos) {
        read.value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
        // The next argument is taken as it stands, even with a leading dash: "--printer -h" prints
        // to "-h" and does not ask for help. Moving i here keeps the caller's loop from reading
        // the value a second time.
        read.value = arguments[++i];
    } else {
        read.error = "l'option " + quoted(read.name) + " demande un argument";
    }
    // Catches both "--printer=" and an empty next argument. The test for an earlier error keeps
    // the message already set.
    if (read.error.empty() && option->takes_argument && read.value.empty()) {
        read.error = "l'option " + quoted(read.name) + " demande un argument non vide";
    }
    return read;
}

// "-" alone is an operand, as GNU tools take it; any other dash starts an option.
bool is_option(std::string_view argument) {
    return argument.size() > 1 && argument[0] == '-';
}

// With --print, the operands are more files to print, in their order among its values;
// without it, at most one operand is the directory or file to edit. The fault, if any.
std::string take_named_files(CommandLine& command, bool asked_report,
                             std::vector<std::string> named_files) {
    // For "a --print b c" the list is a, b, c, and all three are printed.
    if (asked_report) {
        command.report_files = std::move(named_files);
    } else if (named_files.size() > 1) {
        // Names the second operand, the first one too many.
        return "opérande en trop " + quoted(named_files[1]);
    } else if (!named_files.empty()) {
        command.operand = std::move(named_files.front());
    }
    return {};
}

// A partition of the MBR, "1" to "4"; 0 for anything else.
int partition_number(const std::string& value) {
    // The length test comes first, so "" is never indexed and "12" is refused rather than read as
    // 1.
    return value.size() == 1 && value[0] >= '1' && value[0] <= '4' ? value[0] - '0' : 0;
}

// Takes what one sound option asks for; the fault of its value, or "".
std::string apply_option(CommandLine& command, OptionRead& option, bool& asked_help_or_version,
                         std::vector<std::string>& named_files) {
    // A repeated --printer, --image or --partition replaces the earlier value, while each --print
    // adds a file to the list.
    if (option.option == Option::printer) {
        command.printer = std::move(option.value);
    } else if (option.option == Option::print) {
        named_files.push_back(std::move(option.value));
    } else if (option.option == Option::image) {
        command.image = std::move(option.value);
    } else if (option.option == Option::partition) {
        command.partition = partition_number(option.value);
        // 0 marks a bad value here and no partition asked for in parse_command_line, so it must
        // never be accepted as a number.
        if (command.partition == 0) {
            return "numéro de partition invalide " + quoted(option.value) + " (1 à 4)";
        }
    } else if (!asked_help_or_version) {
        // The first of --help and --version wins: "-V --help" shows the version.
        asked_help_or_version = true;
        command.action = option.option == Option::help ? CommandLine::Action::help
                                                       : CommandLine::Action::version;
    }
    return {};
}

}  // namespace

// Checks the whole line even when help is asked for, so "--help --unknown" is still an error. On
// success the command holds its own copies of the strings and no longer depends on arguments.
ParsedCommandLine parse_command_line(const std::vector<std::string>& arguments) {
    CommandLine command;
    bool asked_help_or_version = false;
    bool asked_report = false;
    bool options_ended = false;
    // The operands and the values of --print, in their order.
    std::vector<std::string> named_files;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (options_ended || !is_option(argument)) {
            // An empty argument is not an option by is_option, so it arrives here and is refused
            // rather than taken as a file name.
            if (argument.empty()) return failure("opérande vide");
            named_files.emplace_back(argument);
            continue;
        }
        if (argument == kOptionPrefix) {
            options_ended = true;
            continue;
        }
        OptionRead option = read_option(arguments, i);
        if (!option.error.empty()) return failure(std::move(option.error));
        // Recorded apart from the value, because the operands before and after --print change
        // their meaning with it.
        if (option.option == Option::print) asked_report = true;
        std::string error = apply_option(command, option, asked_help_or_version, named_files);
        if (!error.empty()) return failure(std::move(error));
    }
    // Tested after the loop, so that --partition may come before --image.
    if (command.partition != 0 && command.image.empty()) {
        return failure("l'option « --partition » demande « --image »");
    }
    std::string error = take_named_files(command, asked_report, std::move(named_files));
    if (!error.empty()) return failure(std::move(error));
    // Help and version take precedence over printing, whatever their order on the line.
    if (!asked_help_or_version && asked_report) command.action = CommandLine::Action::report;
    ParsedCommandLine parsed;
    parsed.ok = true;
    parsed.command = std::move(command);
    return parsed;
}

// A hint to follow an error message; the text is a literal, so the caller must not free it.
const char* try_help_text() {
    return "Essayez « orbiconf --help ».\n";
}

const char* usage_text() {
    return kUsage;
}

}  // namespace orbiconf::app
