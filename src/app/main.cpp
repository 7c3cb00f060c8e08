#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "app/main_menu.hpp"
#include "app/session.hpp"
#include "console/console.hpp"
#include "console/posix_terminal.hpp"
#include "console/printer_sinks.hpp"
#include "files/file_ops.hpp"

#ifndef ORBICONF_VERSION
#define ORBICONF_VERSION "0.0.0"
#endif

namespace {

constexpr const char* kUsage =
    "Usage : orbiconf [--printer DESTINATION] [--help] [--version]\n"
    "\n"
    "\xc3\x89"
    "diteur de configuration du serveur ORBICLASSE : PRINTER.SYS, OC3.DAT (ou tout\n"
    "fichier .DAT) et XMENU.MO5 / XMENU.TO7, dans le r\xc3\xa9pertoire courant.\n"
    "\n"
    "  --printer FICHIER     ajoute chaque impression au fichier (d\xc3\xa9"
    "faut : PRN)\n"
    "  --printer '|COMMANDE' envoie chaque impression \xc3\xa0 /bin/sh -c COMMANDE,\n"
    "                        par exemple --printer '|lp -o raw'\n"
    "  --help                affiche cette aide\n"
    "  --version             affiche la version\n";

}  // namespace

int main(int argc, char** argv) {
    std::string printer = "PRN";
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("orbiconf %s\n", ORBICONF_VERSION);
            return 0;
        }
        if (std::strcmp(arg, "--printer") == 0 && i + 1 < argc && argv[i + 1][0] != '\0') {
            printer = argv[++i];
        } else if (std::strncmp(arg, "--printer=", 10) == 0 && arg[10] != '\0') {
            printer = arg + 10;
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }

    using namespace orbiconf;
    console::PosixTerminal terminal(STDIN_FILENO, STDOUT_FILENO);
    if (!terminal.start()) return 1;
    int status = 0;
    try {
        console::SystemPrinter printer_sink(printer);
        files::FileOps files;
        console::Console console(terminal, printer_sink);
        auto session = std::make_unique<app::Session>(console, files);
        app::run_main_loop(*session);
        console.flush();
    } catch (const console::InputClosed&) {
        // End of input or the terminal gone: nothing is written, as after a hang-up.
        status = 1;
    } catch (const std::exception& error) {
        terminal.stop();
        std::fprintf(stderr, "orbiconf : %s\n", error.what());
        status = 1;
    } catch (...) {
        status = 1;
    }
    terminal.stop();
    return status;
}
