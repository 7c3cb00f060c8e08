/*
 * Builds the label listing as a Printout, piece by piece, and passes the finished object to the
 * console to print.
 */
#include "entries/label_printout.hpp"

#include <string>

#include "entries/menu_file.hpp"

namespace orbiconf::entries {

console::Printout menu_printout(const EntryTable& table) {
    console::Printout out;
    // Already limited to the slots, so the header and the loop agree and entry(), which counts
    // from 1, stays in range; with 0 only the header is printed.
    const int count = entries_in_use(table);
    out.add("\f");
    out.add("**************** [%d]", count);
    // The literal is split after \x82 because a hex escape takes in every hex digit that follows,
    // and the "c" of "clar" is one.
    out.add(
        " libell\x82(s) d\x82"
        "clar\x82(s).****************\n\r\n\r");
    for (int k = 1; k <= count; ++k) {
        const auto& record = entry(table, k);
        const std::string label =
            field_text(record, LabelEntry::kLabelOffset, LabelEntry::kLabelSize);
        const std::string directory =
            field_text(record, LabelEntry::kDirectoryOffset, LabelEntry::kDirectorySize);
        out.add("\n\r\n\r[%2d] ", k);
        out.add(" Lib : ");
        out.add("%s\n", label.c_str());
        out.add("\n\r      Fich: ");
        out.add("%c:%s.%s\n", drive_char(record),
                field_text(record, FileReference::kNameOffset, FileReference::kNameSize).c_str(),
                field_text(record, FileReference::kExtOffset, FileReference::kExtSize).c_str());
        out.add("\n\r      Rep : ");
        out.add("%s\n\n", directory.c_str());
    }
    return out;
}

void print_menu_file(console::Console& console, const EntryTable& table) {
    console.print(menu_printout(table));
}

}  // namespace orbiconf::entries
