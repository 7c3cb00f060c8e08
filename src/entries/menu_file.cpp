#include "entries/menu_file.hpp"

#include <algorithm>

namespace orbiconf::entries {

bool parse_menu_file(const std::vector<std::uint8_t>& bytes, EntryTable& table) {
    using Layout = MenuFileLayout;
    if (bytes.size() < Layout::kEnd) return false;
    if (bytes[Layout::kMarkerOffset] != 0x01 || bytes[Layout::kMarkerOffset + 1] != 0x00) {
        return false;
    }
    const std::uint8_t count = bytes[Layout::kCountOffset];
    if (count > Layout::kMaxCount) return false;
    table.count = count;
    auto in = bytes.begin() + static_cast<std::ptrdiff_t>(Layout::kRecordsOffset);
    for (auto& slot : table.slots) {
        std::copy_n(in, slot.size(), slot.begin());
        in += static_cast<std::ptrdiff_t>(slot.size());
    }
    return true;
}

shell::LoadOutcome load_menu_file(shell::Context& context, EntryTable& table) {
    const shell::LoadOutcome opened =
        shell::open_for_load(context, context.current_file.name.data());
    if (opened != shell::LoadOutcome::loaded) return opened;
    return parse_menu_file(context.current_file.loaded, table) ? shell::LoadOutcome::loaded
                                                               : shell::LoadOutcome::defective;
}

std::vector<std::uint8_t> menu_table_bytes(const EntryTable& table) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(MenuFileLayout::kWrittenSize);
    bytes.push_back(static_cast<std::uint8_t>(entries_in_use(table)));
    for (const auto& slot : table.slots) bytes.insert(bytes.end(), slot.begin(), slot.end());
    return bytes;
}

shell::SaveOutcome write_menu_file(shell::Context& context, const EntryTable& table) {
    const std::vector<std::uint8_t> bytes = menu_table_bytes(table);
    return shell::save_current_file(context, MenuFileLayout::kCountOffset, bytes.data(),
                                    bytes.size());
}

}  // namespace orbiconf::entries
