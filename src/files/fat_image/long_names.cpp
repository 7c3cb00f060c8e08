/*
 * Rebuilds a long file name from pieces that arrive last first, and gives it out only if the run
 * was unbroken. add() puts each piece's characters at the place its ordinal gives while expected_
 * counts down to 1; at 0 there is no usable run, and pieces are ignored until one with the
 * last-piece bit starts afresh. name_for() changes nothing, so a finished name stays until reset()
 * or the next add().
 */
#include "files/fat_image/long_names.hpp"

#include "files/fat_image/little_endian.hpp"
#include "platform/cp437.hpp"

namespace orbiconf::files::fat {
namespace {

// A long-name entry: its ordinal (0x40 marks the last piece, stored first), its checksum,
// and 13 UCS-2 characters in three runs.
namespace layout {
constexpr Field ordinal{0, 1};
constexpr Field checksum{13, 1};
constexpr std::size_t runs[3][2] = {{1, 5}, {14, 6}, {28, 2}};
}  // namespace layout

constexpr std::uint8_t kLastPiece = 0x40;
constexpr std::uint8_t kOrdinalMask = 0x1F;

}  // namespace

void LongNameCollector::add(const RawEntry& raw) {
    const std::uint32_t ordinal = get(raw.data(), layout::ordinal);
    const std::uint8_t checksum = static_cast<std::uint8_t>(get(raw.data(), layout::checksum));
    const std::size_t number = ordinal & kOrdinalMask;
    if ((ordinal & kLastPiece) != 0) {
        if (number == 0 || number > kMostPieces) {
            expected_ = 0;
            return;
        }
        pieces_ = number;
        checksum_ = checksum;
        chars_.fill(0xFFFF);
    } else if (expected_ < 2 || number != expected_ - 1 || checksum != checksum_) {
        // A gap, a repeat or a different checksum spoils the whole run: with expected_ at 0, later
        // pieces fail the test above too.
        expected_ = 0;
        return;
    }
    expected_ = number;
    // Piece 3 starts at character 26, (3 - 1) * 13; number is at least 1 here, so the subtraction
    // cannot wrap.
    std::size_t at = (number - 1) * kCharsPerPiece;
    for (const auto& run : layout::runs) {
        for (std::size_t i = 0; i < run[1]; ++i) {
            chars_[at++] = static_cast<char16_t>(get_le(raw.data() + run[0] + 2 * i, 2));
        }
    }
}

std::optional<std::string> LongNameCollector::name_for(const ShortName& short_name) const {
    if (expected_ != 1 || checksum_ != short_name_checksum(short_name)) return std::nullopt;
    std::string name;
    // A name that fills its last piece has no terminator: the piece count then ends it.
    for (std::size_t i = 0; i < pieces_ * kCharsPerPiece; ++i) {
        const char16_t c = chars_[i];
        if (c == 0) break;
        const auto byte = platform::unicode_to_cp437(c);
        // Control characters and the glyphs that stand for them are not name characters.
        if (c < 0x20 || !byte || *byte < 0x20) return std::nullopt;
        name.push_back(static_cast<char>(*byte));
    }
    if (name.empty()) return std::nullopt;
    return name;
}

}  // namespace orbiconf::files::fat
