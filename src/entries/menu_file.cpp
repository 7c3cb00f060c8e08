/*
 * Converts between the bytes of a menu file and the label table. Loading reads the whole file and
 * checks it before filling the table; saving writes back one region, the count followed by the
 * records, starting at the count's offset. The marker checked on loading is not part of that
 * region.
 */
#include "entries/menu_file.hpp"

#include <algorithm>

namespace orbiconf::entries {

bool parse_menu_file(const std::vector<std::uint8_t>& bytes, LabelTable& table) {
    using Layout = MenuFileLayout;
    // The size comes first because the indexing below has no bounds check of its own. The tests
    // all precede the first assignment, so a refused file leaves the table as it was.
    if (bytes.size() < Layout::kEnd) return false;
    if (bytes[Layout::kMarkerOffset] != 0x01 || bytes[Layout::kMarkerOffset + 1] != 0x00) {
        return false;
    }
    const std::uint8_t count = bytes[Layout::kCountOffset];
    if (count > Layout::kMaxCount) return false;
    table.count = count;
    auto in = bytes.begin() + static_cast<std::ptrdiff_t>(Layout::kRecordsOffset);
    // Copies every record, including those past count, which menu_table_bytes later writes back
    // too.
    for (LabelEntry& label : table.entries) {
        std::copy_n(in, label.bytes.size(), label.bytes.begin());
        in += static_cast<std::ptrdiff_t>(label.bytes.size());
    }
    return true;
}

shell::LoadOutcome load_menu_file(shell::Context& context, LabelTable& table) {
    const shell::LoadOutcome opened =
        shell::open_for_load(context, context.current_file.name.data());
    if (opened != shell::LoadOutcome::loaded) return opened;
    return parse_menu_file(context.current_file.loaded, table) ? shell::LoadOutcome::loaded
                                                               : shell::LoadOutcome::defective;
}

std::vector<std::uint8_t> menu_table_bytes(const LabelTable& table) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(MenuFileLayout::kWrittenSize);
    // The records follow this single byte directly, so kRecordsOffset must be kCountOffset + 1 for
    // a saved file to load again.
    bytes.push_back(static_cast<std::uint8_t>(entries_in_use(table)));
    for (const LabelEntry& label : table.entries) {
        bytes.insert(bytes.end(), label.bytes.begin(), label.bytes.end());
    }
    return bytes;
}

shell::SaveOutcome write_menu_file(shell::Context& context, const LabelTable& table) {
    const std::vector<std::uint8_t> bytes = menu_table_bytes(table);
    return shell::save_current_file(context, MenuFileLayout::kCountOffset, bytes.data(),
                                    bytes.size());
}

}  // namespace orbiconf::entries
