#pragma once

#include <string_view>

#include "platform/cp437_text.hpp"

// The labels of the network pages, as the screens draw them and as the network listing
// of --print writes them: one spelling for both.
namespace orbiconf::network::labels {

inline constexpr std::string_view kReturnFile = "Fichier RETOUR au SYSTEME :";
inline constexpr std::string_view kPrinters = "Imprimantes connectées "_cp437;
inline constexpr std::string_view kSpoolDisk = "Disque SPOOL (0-9) : ";
inline constexpr std::string_view kTitlePage = "Titre sur une page : ";
inline constexpr std::string_view kFormFeed = "Saut de page : ";
inline constexpr std::string_view kDosDrives = "MS/DOS: ";
inline constexpr std::string_view kOrbiclasseDisks = "ORBICLASSE: ";
inline constexpr std::string_view kYes = "oui";
inline constexpr std::string_view kNo = "non";
// The drive types as the disk page names them.
inline constexpr std::string_view kNoDrive = "NUL";
inline constexpr std::string_view kFloppy = "SOUPLE";
inline constexpr std::string_view kHardDisk = "DUR";
inline constexpr std::string_view kRamDisk = "RAM";
// After the count of signatures the file declares.
inline constexpr std::string_view kSignaturesDeclared = " signature(s) déclarée(s)."_cp437;
// After a signature's number.
inline constexpr std::string_view kSignatureFile = " Fichier  : ";
inline constexpr std::string_view kSignatureBytes = "Signature:";

}  // namespace orbiconf::network::labels
