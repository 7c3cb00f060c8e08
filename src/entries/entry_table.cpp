/*
 * Edits a table of fixed-size records in place. Entries are numbered from 1 and pages from 0;
 * removal closes the gap, and adding clears the slot after the last entry before a form is called
 * to fill it. Counts and sizes held in the table are clamped before they bound a copy or a clear.
 * File references typed as text are split into drive, name and extension, written into the entry's
 * record and checked against the target machine.
 */
#include "entries/entry_table.hpp"

#include <algorithm>
#include <cstring>

#include "console/help.hpp"
#include "console/input.hpp"

namespace orbiconf::entries {
namespace {

constexpr std::string_view kNoRoomLines[] = {
    "Plus de place : la liste est pleine",
    "Toute touche : revient \x85 la liste",
};
constexpr console::HelpText kNoRoomHelp{"Liste pleine", kNoRoomLines};

// The bytes moved or cleared for one entry: the table's record size, kept inside a slot.
std::size_t bytes_per_entry(const EntryTable& table) {
    return static_cast<std::size_t>(
        std::clamp<int>(table.record_size, 0, static_cast<int>(kEntryRecordSize)));
}

// Negative capacities become 0 and large ones stop at kEntrySlots, so a number within this limit
// has a slot behind it.
int slot_limit(const EntryTable& table) {
    return std::clamp<int>(table.capacity, 0, kEntrySlots);
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The extensions a machine's file references may name.
bool extension_allowed(const std::uint8_t* ext, std::int16_t target_machine) {
    // The whole field is compared exactly: "mo5", or "MO" padded with a blank, matches neither.
    const bool mo5 = std::memcmp(ext, "MO5", FileReference::kExtSize) == 0;
    const bool to7 = std::memcmp(ext, "TO7", FileReference::kExtSize) == 0;
    switch (target_machine) {
        case kMachineMo5:
            return mo5;
        case kMachineTo7:
            return to7;
        default:
            return mo5 || to7;
    }
}

}  // namespace

std::array<std::uint8_t, kEntryRecordSize>& entry(EntryTable& table, int n) {
    // Number 1 is slot 0. Number 0 becomes a huge index, for which at throws std::out_of_range.
    return table.slots.at(static_cast<std::size_t>(n - 1));
}

const std::array<std::uint8_t, kEntryRecordSize>& entry(const EntryTable& table, int n) {
    return table.slots.at(static_cast<std::size_t>(n - 1));
}

std::string field_text(const std::array<std::uint8_t, kEntryRecordSize>& record, std::size_t offset,
                       std::size_t size) {
    const auto first = record.begin() + static_cast<std::ptrdiff_t>(offset);
    const auto last = first + static_cast<std::ptrdiff_t>(size);
    // A field filled to its last byte has no zero; find then returns last and the whole field is
    // taken. Padding blanks are kept.
    return std::string(first, std::find(first, last, std::uint8_t{0}));
}

unsigned char stored_digit_char(std::uint8_t stored) {
    // The digit is stored one higher than its value: 1 gives '0' and 4 gives '3'.
    // apply_drive_prefix does the reverse.
    return static_cast<unsigned char>(stored + 0x2F);
}

unsigned char drive_char(const std::array<std::uint8_t, kEntryRecordSize>& record) {
    return stored_digit_char(record[FileReference::kDriveOffset]);
}

void show_file_reference(console::Console& console,
                         const std::array<std::uint8_t, kEntryRecordSize>& record) {
    // The temporary strings behind c_str() live until this call returns.
    console.print_formatted(
        "%c:%s.%s", drive_char(record),
        field_text(record, FileReference::kNameOffset, FileReference::kNameSize).c_str(),
        field_text(record, FileReference::kExtOffset, FileReference::kExtSize).c_str());
}

int entries_in_use(const EntryTable& table) {
    return std::clamp<int>(table.count, 0, kEntrySlots);
}

bool remove_entry(console::Console& console, EntryTable& table, int n) {
    // A count read from a file may exceed the capacity: nothing past it is ever touched.
    const int in_use = std::min(entries_in_use(table), slot_limit(table));
    if (n < 1 || n > in_use) {
        console.beep();
        return false;
    }
    const std::size_t size = bytes_per_entry(table);
    // Goes upward so that each entry is copied before it is overwritten: removing 2 of 4 copies 3
    // to 2, then 4 to 3. Slot 4 keeps its old bytes, now outside the count.
    for (int i = n; i < in_use; ++i) {
        std::copy_n(entry(table, i + 1).begin(), size, entry(table, i).begin());
    }
    table.count = static_cast<std::int16_t>(table.count - 1);
    return true;
}

bool append_entry(console::Console& console, EntryTable& table, int n) {
    // Number count + 1 is the highest accepted, so the entries in use stay without a gap.
    if (table.count >= table.capacity || n < 1 || n > slot_limit(table) || n > table.count + 1) {
        console.beep();
        return false;
    }
    // The slot may still hold bytes of an entry removed earlier.
    std::fill_n(entry(table, n).begin(), bytes_per_entry(table), std::uint8_t{0});
    table.count = static_cast<std::int16_t>(table.count + 1);
    return true;
}

// Reads "  12" as 12, "-5" as -5, "123" as 12 and "7x" as 7. When no digit is found, as for "" or
// "+", it returns false and leaves number untouched.
bool parse_entry_number(const std::string& line, int& number) {
    std::size_t at = 0;
    while (at < line.size() && is_blank(line[at])) ++at;
    // Two characters at most, the sign included, as a scanf width of 2 takes them.
    const std::string field = line.substr(at, 2);
    std::size_t digits_from = 0;
    bool negative = false;
    if (!field.empty() && (field[0] == '-' || field[0] == '+')) {
        negative = field[0] == '-';
        digits_from = 1;
    }
    if (digits_from >= field.size() || !is_digit(field[digits_from])) return false;
    int value = 0;
    for (std::size_t i = digits_from; i < field.size() && is_digit(field[i]); ++i) {
        value = value * 10 + (field[i] - '0');
    }
    number = negative ? -value : value;
    return true;
}

void remove_by_number(console::Console& console, EntryTable& table) {
    // The line stays on the prompt's row: it takes no more than the row can show, and a
    // blank line is typed again in the same place, so the screen never scrolls.
    const int row = console.mirror().row();
    const int column = console.mirror().column();
    // Column 30 leaves room for 50 characters; from column 80 on, one is still allowed.
    const std::size_t room = column < 80 ? static_cast<std::size_t>(80 - column) : 1;
    std::string line;
    for (;;) {
        line = console::read_line(console, room);
        if (!std::all_of(line.begin(), line.end(), is_blank)) break;
        console.set_cursor(row, column);
        console.clear_to_end_of_line();
    }
    int number = 0;
    // Text that is no number leaves the table as it is, without a beep; a number out of range
    // beeps in remove_entry.
    if (!parse_entry_number(line, number)) return;
    if (!remove_entry(console, table, number)) return;
    // Steps back when the current page has just lost its last entry: with 10 per page on page 1,
    // going from 11 entries to 10 gives 9 / 10 = 0, below 1, so page becomes 0. One removal can
    // empty one page at most.
    if (table.count != 0 && table.per_page > 0 && (table.count - 1) / table.per_page < table.page) {
        table.page = static_cast<std::int16_t>(table.page - 1);
    }
}

void ask_and_remove_entry(console::Console& console, EntryTable& table, std::string_view prompt) {
    console.set_cursor(24, 1);
    console.clear_to_end_of_line();
    // Row 23 comes after row 24 so that the cursor is left where the prompt goes. The prompt must
    // be written before remove_by_number, which takes the cursor's place as the start of the
    // input.
    console.set_cursor(23, 1);
    console.clear_to_end_of_line();
    console.put_text(prompt);
    remove_by_number(console, table);
}

void add_entry(console::Console& console, EntryTable& table, const std::function<void(int)>& form) {
    if (append_entry(console, table, table.count + 1)) {
        // append_entry has already raised the count, so it is now the new entry's number.
        form(table.count);
        return;
    }
    console.set_cursor(20, 15);
    console.put_text("Plus de place");
    (void)console::read_key(console, kNoRoomHelp);
}

PageSpan page_span(const EntryTable& table) {
    // With 10 per page and 25 entries, page 2 runs from 21 to min(30, 25) = 25. An empty table on
    // page 0 gives 1 to 0, a range with nothing in it.
    const int first = std::max(0, static_cast<int>(table.page)) * table.per_page + 1;
    const int last = std::min((table.page + 1) * table.per_page, entries_in_use(table));
    return {first, last};
}

void next_page(EntryTable& table) {
    // Moves only if an entry lies beyond this page: with 20 entries at 10 per page, page 1 is the
    // last, since 20 < 20 fails.
    if ((table.page + 1) * table.per_page < table.count) {
        table.page = static_cast<std::int16_t>(table.page + 1);
    }
}

void previous_page(EntryTable& table) {
    if (table.page > 0) table.page = static_cast<std::int16_t>(table.page - 1);
}

void last_page(EntryTable& table) {
    // A table without a page size has one page: never loop on it.
    if (table.per_page <= 0) return;
    // Advances from the current page and does not go back.
    while ((table.page + 1) * table.per_page < table.count) {
        table.page = static_cast<std::int16_t>(table.page + 1);
    }
}

bool valid_name_char(std::uint8_t c) {
    // Blank, dot and colon fall outside these ranges, as do bytes above 0x7F.
    return c == 0x24 || (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x7F);
}

const char* apply_drive_prefix(EntryTable& table, int n, const char* text) {
    std::uint8_t& drive = entry(table, n)[FileReference::kDriveOffset];
    // Testing text[0] first keeps an empty text from being read past its end.
    if (text[0] != '\0' && text[1] == ':') {
        // Refused before the drive is stored, so the record is unchanged.
        if (!is_digit(text[0])) return nullptr;
        // "3:ABC" stores 4 and returns the text from "ABC" on.
        drive = static_cast<std::uint8_t>(text[0] - 0x2F);
        return text + 2;
    }
    // Without a prefix the drive is the one shown as 0.
    drive = 1;
    return text;
}

// Writes into the record while checking it: after a false result the entry already holds the new
// text, so the caller must not take it as unchanged.
bool parse_file_reference(EntryTable& table, int n, const char* text, std::int16_t target_machine) {
    std::uint8_t* record = entry(table, n).data();
    std::uint8_t* name = record + FileReference::kNameOffset;
    std::uint8_t* ext = record + FileReference::kExtOffset;
    bool valid = true;

    std::size_t at = 0;
    for (; at < FileReference::kNameSize && text[at] != '\0' && text[at] != '.'; ++at) {
        const auto c = static_cast<std::uint8_t>(text[at]);
        if (!valid_name_char(c)) valid = false;
        name[at] = c;
    }
    // Blanks cover what a longer earlier name left in the field.
    std::fill(name + at, name + FileReference::kNameSize, std::uint8_t{' '});

    // Without a dot the stored extension stays and is the one checked below.
    if (text[at] == '.') {
        const char* from = text + at + 1;
        std::size_t i = 0;
        for (; i < FileReference::kExtSize && from[i] != '\0'; ++i) {
            const auto c = static_cast<std::uint8_t>(from[i]);
            if (!valid_name_char(c)) valid = false;
            ext[i] = c;
        }
        std::fill(ext + i, ext + FileReference::kExtSize, std::uint8_t{' '});
    }
    return extension_allowed(ext, target_machine) && valid;
}

bool accept_file_reference(EntryTable& table, int n, const char* text,
                           std::int16_t target_machine) {
    const char* rest = apply_drive_prefix(table, n, text);
    // A refused drive prefix ends here, before the name or extension is written.
    return rest != nullptr && parse_file_reference(table, n, rest, target_machine);
}

void forget_extension(EntryTable& table, int n) {
    auto& record = entry(table, n);
    // Zeros match no allowed extension, so the next reference typed without one is refused instead
    // of taking over the old one.
    std::fill_n(record.begin() + static_cast<std::ptrdiff_t>(FileReference::kExtOffset),
                FileReference::kExtSize, std::uint8_t{0});
}

}  // namespace orbiconf::entries
