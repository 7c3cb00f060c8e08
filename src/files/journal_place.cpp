/*
 * Works out a name for a data file that stays the same from run to run, and from it the path of
 * that file's journal. The identity text is hashed into a short file name in the state directory;
 * without such a directory the journal goes beside the file and no identity is needed.
 */
#include "files/journal_place.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "files/file_handle.hpp"
#include "files/leftover_names.hpp"

namespace orbiconf::files {
namespace {

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Adds a slash only where none ends the directory: "/" and "A" give "/A", not "//A".
std::string joined(std::string directory, const std::string& base) {
    if (directory.empty() || directory.back() != '/') directory += '/';
    return directory + base;
}

// FNV-1a 64, in hexadecimal: a short name for a long identity.
std::string hash_text(const std::string& text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char c : text) {
        // Where char is signed, a byte from 0x80 up would otherwise be sign-extended and change
        // the upper bits of the hash.
        hash ^= static_cast<unsigned char>(c);
        hash *= 0x100000001b3ULL;
    }
    // Sixteen digits and the terminating zero; leading zeros are kept, so the length is fixed.
    char out[17];
    std::snprintf(out, sizeof out, "%016" PRIx64, hash);
    return out;
}

}  // namespace

std::optional<std::string> file_identity(FileOps& files, const NameParts& parts) {
    FileHandle directory(files, files.open(parts.directory.c_str(), O_RDONLY | O_DIRECTORY));
    if (!directory.is_open()) return std::nullopt;
    char head[48];
    if (const auto place = files.fat_volume_place(directory.get())) {
        // FAT ignores case, and each driver shows it its own way: the path in upper case.
        std::string path = joined(place->path, parts.base);
        for (char& c : path) c = ascii_upper(c);
        std::snprintf(head, sizeof head, "fat %08" PRIX32 " ", place->serial);
        if (directory.reset() != 0) return std::nullopt;
        return head + path;
    }
    struct stat info;
    if (files.fstat(directory.get(), &info) != 0) return std::nullopt;
    // The path is resolved so that different spellings of one directory give the same identity.
    const auto real = files.real_path(parts.directory.c_str());
    if (!real || directory.reset() != 0) return std::nullopt;
    std::snprintf(head, sizeof head, "dev %" PRIxMAX " ", static_cast<std::uintmax_t>(info.st_dev));
    return head + joined(*real, parts.base);
}

JournalPlace journal_place_beside(const NameParts& parts) {
    return {journal_beside(parts), parts.directory, ""};
}

std::optional<JournalPlace> journal_place(FileOps& files, const NameParts& parts) {
    const auto state = files.state_directory();
    if (!state) return journal_place_beside(parts);
    auto identity = file_identity(files, parts);
    if (!identity) return std::nullopt;
    JournalPlace place;
    // The hash tells apart files of the same base name in different directories. The name stays
    // within 16 + 1 + 200 + 10 + 7 = 234 bytes, below the usual limit of 255.
    place.path = joined(
        *state, hash_text(*identity) + leftover_stem(parts.base) + std::string(kJournalWord));
    place.directory = *state;
    // Moved only after the hash has been taken from it.
    place.identity = std::move(*identity);
    return place;
}

}  // namespace orbiconf::files
