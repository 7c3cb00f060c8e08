#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "files/fat_image/directory_entry.hpp"

namespace orbiconf::files::fat {

// Gathers the long-name entries (VFAT) that come before a short entry, last piece first, and
// gives the long name once they make a whole one for that entry: every piece, in order, with
// the checksum of the short name. Characters become code page 437 bytes, as the program's
// names are; a name with a character outside it is not given (the short name stands).
class LongNameCollector {
public:
    void add(const RawEntry& raw);
    void reset() { expected_ = 0; }
    std::optional<std::string> name_for(const ShortName& short_name) const;

private:
    static constexpr std::size_t kMostPieces = 20;
    static constexpr std::size_t kCharsPerPiece = 13;
    std::array<char16_t, kMostPieces * kCharsPerPiece> chars_{};
    std::size_t pieces_ = 0;
    std::size_t expected_ = 0;  // the ordinal the next piece must have; 1 when complete
    std::uint8_t checksum_ = 0;
};

}  // namespace orbiconf::files::fat
