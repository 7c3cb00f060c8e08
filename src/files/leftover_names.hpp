#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "files/file_names.hpp"

// The names of the program's own files beside a data file, spelled here only: a hidden
// temporary ".PRINTER.SYS.orbiconf-a1B2c3" and a journal ".PRINTER.SYS.orbiconf-journal".
namespace orbiconf::files {

// Every leftover's name holds it.
inline constexpr std::string_view kLeftoverMarker = ".orbiconf-";
// What follows the marker in a journal's name; a temporary has six letters there instead.
inline constexpr std::string_view kJournalWord = "journal";
inline constexpr std::size_t kTemporaryLetters = 6;
// A long name is cut to this many bytes first, so that the marker and what follows still
// fit in a file name.
inline constexpr std::size_t kNameCut = 200;

// ".PRINTER.SYS.orbiconf-": the start of every leftover of that base name.
inline std::string leftover_stem(const std::string& base) {
    return "." + base.substr(0, kNameCut) + std::string(kLeftoverMarker);
}

// ".PRINTER.SYS.orbiconf-journal" beside parts' file.
inline std::string journal_beside(const NameParts& parts) {
    return parts.prefix + leftover_stem(parts.base) + std::string(kJournalWord);
}

}  // namespace orbiconf::files
