/*
 * Turns an errno value into a French message by a linear search of a constant table, falling back
 * to a text built around the number when no entry matches.
 */
#include "platform/error_text.hpp"

#include <cerrno>
#include <cstdio>

namespace orbiconf::platform {
namespace {

struct ErrorText {
    int error;
    const char* text;
};

// EDQUOT and ELOOP are guarded because not every system's errno.h defines them; without the guards
// the table would not compile there.
constexpr ErrorText kErrorTexts[] = {
    {ENOSPC, "plus de place sur le périphérique"},
#ifdef EDQUOT
    {EDQUOT, "quota de disque dépassé"},
#endif
    {EFBIG, "fichier trop grand"},
    {EIO, "erreur d'entrée-sortie"},
    {EPIPE, "tube fermé par le lecteur"},
    {EBADF, "descripteur de fichier invalide"},
    {EACCES, "permission refusée"},
    {EPERM, "opération non permise"},
    {ENOENT, "fichier ou répertoire absent"},
    {ENOTDIR, "n'est pas un répertoire"},
    {EISDIR, "est un répertoire"},
    {EBUSY, "périphérique ou ressource occupé"},
    {EINVAL, "argument invalide"},
    {ENOLCK, "plus de verrou disponible"},
    {ENOMEM, "mémoire insuffisante"},
    {EROFS, "système de fichiers en lecture seule"},
    {EAGAIN, "ressource momentanément indisponible"},
    {EINTR, "appel système interrompu"},
    {ENXIO, "périphérique absent"},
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
    // The longest result fits: 16 bytes of UTF-8 before the number (è takes two), 11 for
    // -2147483648 and the final zero make 28 of the 48.
    char text[48];
    std::snprintf(text, sizeof text, "erreur système %d", error);
    return text;
}

}  // namespace orbiconf::platform
