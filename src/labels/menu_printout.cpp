/*
 * Lays out the labels as printer text and passes the result on for delivery. The printout is built
 * completely from the table first, so the layout does not depend on the console.
 */
#include "labels/menu_printout.hpp"

#include <string>

#include "labels/menu_file.hpp"
#include "lists/file_reference.hpp"
#include "platform/cp437_text.hpp"
#include "services/printout_delivery.hpp"

namespace orbiconf::labels {

console::Printout menu_printout(const LabelTable& table) {
    console::Printout out;
    // The clamped count serves both header and loop, so the number printed matches the entries
    // listed; with 0 the printout ends after the header.
    const int count = entries_in_use(table);
    out.add("\f");
    out.add("**************** [%d]", count);
    out.add(CP437_FORMAT(" libellé(s) déclaré(s).****************\n\r\n\r"));
    for (int k = 1; k <= count; ++k) {
        const auto& record = entry(table, k).bytes;
        const std::string label =
            lists::field_text(record, LabelEntry::kLabelOffset, LabelEntry::kLabelSize);
        const std::string directory =
            lists::field_text(record, LabelEntry::kDirectoryOffset, LabelEntry::kDirectorySize);
        out.add("\n\r\n\r[%2d] ", k);
        out.add(" Lib : ");
        out.add("%s\n", label.c_str());
        out.add("\n\r      Fich: ");
        // The strings returned by field_text are temporaries that live until the end of this whole
        // call, so their c_str() pointers stay valid while add formats them.
        out.add("%c:%s.%s\n", lists::drive_char(record),
                lists::field_text(record, lists::FileReference::kNameOffset,
                                  lists::FileReference::kNameSize)
                    .c_str(),
                lists::field_text(record, lists::FileReference::kExtOffset,
                                  lists::FileReference::kExtSize)
                    .c_str());
        out.add("\n\r      Rep : ");
        out.add("%s\n\n", directory.c_str());
    }
    return out;
}

void print_menu_file(console::Console& console, const LabelTable& table) {
    services::deliver_printout(console, menu_printout(table));
}

}  // namespace orbiconf::labels
