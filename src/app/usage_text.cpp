// The usage text of --help, one per system: each names its own shell's quotes, printers,
// keys and exit statuses.
#include "app/command_line.hpp"

namespace orbiconf::app {
namespace {

// A macro and not a constant, because the compiler joins only adjacent string literals: each
// kUsage below is this text, the system's own --printer lines, the options and a closing part.
// Within the macro every line but the last needs its continuation backslash as the very last
// character. Descriptions start after 25 columns, as in "  FICHIER" (9 characters) followed by 16
// spaces; an accented letter is one column though it takes two bytes in UTF-8.
#define ORBICONF_USAGE_START                                                              \
    "Usage : orbiconf [--printer DESTINATION] [RÉPERTOIRE | FICHIER]\n"                  \
    "   ou : orbiconf --print FICHIER [FICHIER...]\n"                                     \
    "   ou : orbiconf --image IMAGE [--partition N] [--printer DESTINATION]\n"            \
    "                 [RÉPERTOIRE | FICHIER | --print FICHIER...]\n"                     \
    "   ou : orbiconf -h | --help | -V | --version\n"                                     \
    "\n"                                                                                  \
    "Éditeur plein écran de la configuration du serveur ORBICLASSE, sur les fichiers\n" \
    "du répertoire courant :\n"                                                          \
    "  S  OC3.DAT (ou tout fichier .DAT) : réseau, disques MS/DOS, signatures ;\n"       \
    "  P  PRINTER.SYS : les quatre imprimantes et leurs tables de transcodage ;\n"        \
    "  L  XMENU.MO5, XMENU.TO7 (ou tout fichier .MO5 ou .TO7) : libellés du menu.\n"     \
    "\n"                                                                                  \
    "  RÉPERTOIRE             travaille dans ce répertoire plutôt que dans le\n"       \
    "                         répertoire courant\n"                                      \
    "  FICHIER                un PRINTER.SYS ou un fichier .MO5, .TO7 ou .DAT : ouvre\n"  \
    "                         aussitôt son éditeur dans son répertoire, puis s'arrête\n"

// The last line stops in the middle of a sentence, after "Ctrl+L redessine", so whatever follows
// this macro has to begin with "l'écran", as the text for each system does. A change to that line
// must be carried into both. The doubled backslash in ORBI\\OC3.DAT prints as one, and the path is
// accepted in that form because image_path turns it into a slash. The "==> NOM <==" heading
// described here is the one write_reports builds.
#define ORBICONF_USAGE_OPTIONS                                                               \
    "  --print FICHIER...     écrit sur la sortie standard ce que l'éditeur imprimerait\n" \
    "                         pour chaque fichier, en texte UTF-8 (chaque ligne\n"           \
    "                         finie par LF, une ligne vide pour un saut de page),\n"         \
    "                         puis s'arrête ; plusieurs fichiers : chacun sous\n"           \
    "                         \"==> NOM <==\", comme le fait head\n"                         \
    "  --image IMAGE          les fichiers du volume FAT de l'image disque IMAGE\n"          \
    "                         (disquette, disque partitionné ou volume seul),\n"            \
    "                         modifiés sur place ; RÉPERTOIRE et FICHIER sont des\n"       \
    "                         chemins dans l'image (ORBI\\OC3.DAT ou /ORBI/OC3.DAT)\n"       \
    "  --partition N          avec --image : la partition N de la table MBR (1 à 4)\n"      \
    "                         ou le lecteur logique N (5 et plus), comme Linux\n"            \
    "                         les numérote (défaut : la première partition FAT)\n"        \
    "  -h, --help             affiche cette aide\n"                                          \
    "  -V, --version          affiche la version\n"                                          \
    "\n"                                                                                     \
    "Un fichier .DAT, .MO5 ou .TO7 absent peut être créé à partir de oc3.dat,\n"         \
    "xmenu.mo5 ou xmenu.to7 du répertoire courant. La fenêtre doit avoir au moins\n"       \
    "80 colonnes et 25 lignes. Chaque commande est une touche ; Ctrl+L redessine\n"

#ifdef _WIN32
// The Windows text puts the command in double quotes, which cmd understands, so that the bar is
// not taken as the shell's own pipe. "  --printer imprimante:NOM" is 26 characters, past the 25
// columns of the option names, so its description starts on the next line. The wildcards are
// mentioned here because cmd hands * and ? to the program unexpanded. The statuses must stay in
// step with main, which returns 2 for a faulty command line or operand and 1 when a report or the
// output fails.
constexpr const char kUsage[] = ORBICONF_USAGE_START
    "  --printer imprimante:NOM\n"
    "                         envoie chaque impression, telle quelle, à l'imprimante\n"
    "                         Windows NOM (défaut : l'imprimante Windows par défaut,\n"
    "                         comme PRN sous MS-DOS)\n"
    "  --printer FICHIER      ajoute chaque impression au fichier\n"
    "  --printer \"|COMMANDE\"  envoie chaque impression à cmd /c COMMANDE\n" ORBICONF_USAGE_OPTIONS
    "l'écran, Ctrl+C ou Ctrl+Pause quitte sans rien écrire. FICHIER peut contenir\n"
    "* et ? après --print (--print *.DAT).\n"
    "\n"
    "Code de retour : 0 après Q, après l'édition d'un FICHIER donné (quelle que\n"
    "soit la réponse à la validation) ou une impression réussie ; 1 quand l'entrée\n"
    "se ferme, qu'un FICHIER donné n'a pas pu être édité (absent et non créé, en\n"
    "lecture seule et seulement consulté, défectueux, ouvert par un autre orbiconf),\n"
    "qu'un fichier de --print ne se charge pas ou que la sortie ne peut pas être\n"
    "écrite ; 2 pour une erreur dans la ligne de commande ;\n"
    "130 après Ctrl+C ou Ctrl+Pause ; 129 quand la fenêtre se ferme ou que la\n"
    "session se termine.\n"
    "\n"
    "Voir le README.md livré avec orbiconf.exe.\n";
#else
// The text for the other systems uses single quotes, which keep a POSIX shell from interpreting
// the bar or anything else in the command. It says nothing of wildcards, since such a shell
// expands them before the program starts. By the rule it gives for signals, 128 plus the number,
// SIGHUP (1) gives 129, SIGINT from Ctrl+C (2) gives 130 and SIGTERM (15) gives 143; the first two
// match the fixed numbers of the Windows text.
constexpr const char kUsage[] = ORBICONF_USAGE_START
    "  --printer FICHIER      ajoute chaque impression au fichier (défaut : PRN)\n"
    "  --printer '|COMMANDE'  envoie chaque impression à /bin/sh -c COMMANDE,\n"
    "                         par exemple --printer '|lp -o raw'\n" ORBICONF_USAGE_OPTIONS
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
#endif

#undef ORBICONF_USAGE_START
#undef ORBICONF_USAGE_OPTIONS

}  // namespace

// The pointer leads to a constant array that lasts as long as the program, so the caller must not
// free it. The text already ends in a line feed, and main writes it to standard output as it is.
const char* usage_text() {
    return kUsage;
}

}  // namespace orbiconf::app
