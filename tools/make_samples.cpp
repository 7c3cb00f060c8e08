// orbiconf-samples DIR: writes sample printer.sys, oc3.dat, xmenu.mo5 and xmenu.to7 into
// DIR, for a demonstration of the editor.

#include <cstdio>
#include <cstring>

#include "samples.hpp"

namespace {

// UTF-8, for the user's terminal.
constexpr const char* kUsage =
    "Usage : orbiconf-samples R\xc3\x89PERTOIRE\n"
    "\n"
    "\xc3\x89"
    "crit des fichiers d'exemple printer.sys, oc3.dat, xmenu.mo5 et xmenu.to7\n"
    "dans le r\xc3\xa9pertoire (remplace ceux qui y sont d\xc3\xa9j\xc3\xa0).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (!orbiconf::samples::write_samples(argv[1])) {
        std::fprintf(stderr,
                     "orbiconf-samples : impossible d'\xc3\xa9"
                     "crire dans %s\n",
                     argv[1]);
        return 1;
    }
    return 0;
}
