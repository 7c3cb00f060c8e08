/*
 * Translates between a program-menu file and the label table, and describes how a new menu is
 * made. parse reads the table out of a whole file, while bytes produces just the region that goes
 * back. The recipe's shape callback works on a copy of the reference and leaves it with a single
 * OCDOS entry.
 */
#include "labels/menu_file.hpp"

#include <algorithm>
#include <string_view>

#include "lists/file_reference.hpp"

namespace orbiconf::labels {
namespace {

// How much of a reference a new file takes.
constexpr std::size_t kCopySize = 4096;
// Guarantees that a full-sized copy contains the whole label table.
static_assert(MenuFileLayout::kEnd <= kCopySize);

// A fixed-width field of a record: the text's bytes, no terminating zero.
void put_field(std::uint8_t* at, std::string_view text) {
    // Nothing is bounded here: the caller must pass a text no longer than the field.
    std::copy(text.begin(), text.end(), at);
}

void shape_new_menu(std::vector<std::uint8_t>& copy, services::Machine machine) {
    using Layout = MenuFileLayout;
    if (copy.size() < Layout::kEnd) return;  // never the case for this recipe's copy
    copy[Layout::kCountOffset] = 1;
    // Clears 20 x 108 = 2160 bytes, offsets 178 to 2337, so no label of the reference survives
    // past the first.
    std::fill_n(copy.begin() + static_cast<std::ptrdiff_t>(Layout::kRecordsOffset),
                Layout::kRecordCount * LabelEntry::kSize, std::uint8_t{0});
    std::uint8_t* first = copy.data() + Layout::kRecordsOffset;
    put_field(first + LabelEntry::kLabelOffset, "OCDOS");
    first[lists::FileReference::kDriveOffset] = 1;
    put_field(first + lists::FileReference::kNameOffset, "OCDOS   ");
    put_field(first + lists::FileReference::kExtOffset,
              machine == services::Machine::to7 ? "TO7" : "MO5");
}

}  // namespace

services::CreationRecipe menu_creation_recipe(services::Machine machine) {
    services::CreationRecipe recipe;
    const bool to7 = machine == services::Machine::to7;
    recipe.reference_file = to7 ? "xmenu.to7" : "xmenu.mo5";
    recipe.reference_shown = to7 ? "XMENU.TO7" : "XMENU.MO5";
    recipe.copy_size = kCopySize;
    // machine is captured by value because the callback is run after this function has returned.
    recipe.shape = [machine](std::vector<std::uint8_t>& copy) { shape_new_menu(copy, machine); };
    return recipe;
}

files::ParseResult MenuCodec::parse(std::span<const std::uint8_t> bytes, LabelTable& table) {
    using Layout = MenuFileLayout;
    // Comes first, since the reads below rely on this length. The table is not touched until all
    // three checks have passed.
    if (bytes.size() < Layout::kEnd) return files::ParseResult::too_short;
    if (bytes[Layout::kMarkerOffset] != 0x01 || bytes[Layout::kMarkerOffset + 1] != 0x00) {
        return files::ParseResult::wrong_marker;
    }
    const std::uint8_t count = bytes[Layout::kCountOffset];
    if (count > Layout::kMaxCount) return files::ParseResult::count_too_large;
    table.count = count;
    auto in = bytes.begin() + static_cast<std::ptrdiff_t>(Layout::kRecordsOffset);
    // Reads all 20 records whatever the count, so that bytes() can write the unused ones back
    // unchanged.
    for (LabelEntry& label : table.entries) {
        std::copy_n(in, label.bytes.size(), label.bytes.begin());
        in += static_cast<std::ptrdiff_t>(label.bytes.size());
    }
    return files::ParseResult::parsed;
}

std::vector<std::uint8_t> MenuCodec::bytes(const LabelTable& table) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(MenuFileLayout::kWrittenSize);
    // The clamp to 0..20 makes the count fit its single byte.
    bytes.push_back(static_cast<std::uint8_t>(entries_in_use(table)));
    for (const LabelEntry& label : table.entries) {
        bytes.insert(bytes.end(), label.bytes.begin(), label.bytes.end());
    }
    return bytes;
}

}  // namespace orbiconf::labels
