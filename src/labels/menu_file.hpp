#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/file_format.hpp"
#include "labels/label_table.hpp"
#include "services/context.hpp"
#include "services/machine.hpp"
#include "services/open_or_create.hpp"

namespace orbiconf::labels {

// The label table of a program-menu file (XMENU.MO5, XMENU.TO7 or another .MO5 / .TO7):
// two marker bytes, the label count, then 20 records. Everything before and after it is
// the menu program of the client machines, never interpreted and never written.
struct MenuFileLayout {
    static constexpr std::size_t kMarkerOffset = 175;  // must hold 0x01, then 0x00
    static constexpr std::size_t kCountOffset = 177;
    static constexpr std::size_t kRecordsOffset = 178;
    static constexpr std::size_t kRecordCount = 20;
    static constexpr std::size_t kWrittenSize = 1 + kRecordCount * LabelEntry::kSize;  // 2161
    static constexpr std::size_t kEnd = kCountOffset + kWrittenSize;                   // 2338
    static constexpr std::uint8_t kMaxCount = 20;
};
static_assert(MenuFileLayout::kEnd == 2338);
static_assert(MenuFileLayout::kRecordCount == kLabelSlots);

// A new program-menu file: the first 4096 bytes of the reference of its family
// ("xmenu.mo5" or "xmenu.to7"), fewer when it is shorter, with the label table reduced to
// one entry: count 1, the records cleared, the first "OCDOS" with drive 0 and the file
// OCDOS of the family's extension.
services::CreationRecipe menu_creation_recipe(services::Machine machine);

// The format of a program-menu file: its label table in and out.
struct MenuCodec {
    using Model = LabelTable;

    // The count byte and the 20 records (slots past the count as they are), from offset
    // 177: nothing else in the file changes, nor its length.
    static constexpr files::FileRegion kRegion{MenuFileLayout::kCountOffset,
                                               MenuFileLayout::kWrittenSize};

    // Takes the count and the 20 records, as they are; the table stays unchanged when the
    // file is shorter than 2338 bytes, its markers are not 0x01 0x00 or its count is above 20.
    [[nodiscard]] static files::ParseResult parse(std::span<const std::uint8_t> bytes,
                                                  LabelTable& table);

    // The region's bytes for a table.
    static std::vector<std::uint8_t> bytes(const LabelTable& table);
};

}  // namespace orbiconf::labels
