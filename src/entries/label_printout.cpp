#include "entries/label_printout.hpp"

#include <string>

#include "entries/menu_file.hpp"
#include "lists/file_reference.hpp"

namespace orbiconf::entries {

void print_menu_file(console::Console& console, const LabelTable& table) {
    const int count = entries_in_use(table);
    console.begin_printout();
    console.print_on_printer("\f");
    console.print_on_printer("**************** [%d]", count);
    console.print_on_printer(
        " libell\x82(s) d\x82"
        "clar\x82(s).****************\n\r\n\r");
    for (int k = 1; k <= count; ++k) {
        const auto& record = entry(table, k).bytes;
        const std::string label =
            lists::field_text(record, LabelEntry::kLabelOffset, LabelEntry::kLabelSize);
        const std::string directory =
            lists::field_text(record, LabelEntry::kDirectoryOffset, LabelEntry::kDirectorySize);
        console.print_on_printer("\n\r\n\r[%2d] ", k);
        console.print_on_printer(" Lib : ");
        console.print_on_printer("%s\n", label.c_str());
        console.print_on_printer("\n\r      Fich: ");
        console.print_on_printer("%c:%s.%s\n", lists::drive_char(record),
                                 lists::field_text(record, lists::FileReference::kNameOffset,
                                                   lists::FileReference::kNameSize)
                                     .c_str(),
                                 lists::field_text(record, lists::FileReference::kExtOffset,
                                                   lists::FileReference::kExtSize)
                                     .c_str());
        console.print_on_printer("\n\r      Rep : ");
        console.print_on_printer("%s\n\n", directory.c_str());
    }
    console.end_printout();
}

}  // namespace orbiconf::entries
