#include "app/french_errors.hpp"

#include <cerrno>
#include <cstdio>

namespace orbiconf::app {
namespace {

struct ErrorText {
    int error;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {ENOSPC, "plus de place sur le p\xc3\xa9riph\xc3\xa9rique"},
#ifdef EDQUOT
    {EDQUOT, "quota de disque d\xc3\xa9pass\xc3\xa9"},
#endif
    {EFBIG, "fichier trop grand"},
    {EIO,
     "erreur d'entr\xc3\xa9"
     "e-sortie"},
    {EPIPE, "tube ferm\xc3\xa9 par le lecteur"},
    {EBADF, "descripteur de fichier invalide"},
    {EACCES,
     "permission refus\xc3\xa9"
     "e"},
    {EPERM, "op\xc3\xa9ration non permise"},
    {ENOENT, "fichier ou r\xc3\xa9pertoire absent"},
    {ENOTDIR, "n'est pas un r\xc3\xa9pertoire"},
    {EROFS, "syst\xc3\xa8me de fichiers en lecture seule"},
    {EAGAIN, "ressource momentan\xc3\xa9ment indisponible"},
    {EINTR, "appel syst\xc3\xa8me interrompu"},
    {ENXIO, "p\xc3\xa9riph\xc3\xa9rique absent"},
#ifdef ELOOP
    {ELOOP, "trop de liens symboliques"},
#endif
    {ENAMETOOLONG, "nom trop long"},
};

}  // namespace

std::string french_error_text(int error) {
    for (const ErrorText& known : kErrorTexts) {
        if (known.error == error) return known.text;
    }
    char text[48];
    std::snprintf(text, sizeof text, "erreur syst\xc3\xa8me %d", error);
    return text;
}

}  // namespace orbiconf::app
