#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.hpp"

namespace orbiconf::entries {

inline constexpr std::size_t kEntryRecordSize = 108;
inline constexpr int kEntrySlots = 20;

// The numbered list of 108-byte records shared by the label and signature editors.
struct EntryTable {
    std::array<std::array<std::uint8_t, kEntryRecordSize>, kEntrySlots> slots{};
    std::array<std::uint8_t, kEntryRecordSize> spare_slot{};
    std::int16_t count = 0;
    std::int16_t capacity = 0;
    std::int16_t per_page = 0;
    std::int16_t record_size = 0;
    std::int16_t page = 0;
};

// The file reference that both record kinds carry at the same offsets.
struct FileReference {
    static constexpr std::size_t kDriveOffset = 32;  // drive digit + 1
    static constexpr std::size_t kNameOffset = 33;   // 8 bytes, filled with spaces
    static constexpr std::size_t kNameSize = 8;
    static constexpr std::size_t kExtOffset = 41;  // 3 bytes: "MO5" or "TO7"
    static constexpr std::size_t kExtSize = 3;
    static constexpr std::size_t kEnd = kExtOffset + kExtSize;
};
static_assert(FileReference::kEnd <= kEntryRecordSize);

// target_machine values: which extensions a file reference may have.
inline constexpr std::int16_t kMachineMo5 = 0;
inline constexpr std::int16_t kMachineTo7 = 1;
inline constexpr std::int16_t kMachineEither = 2;

// Entry n (from 1) of the table; n must be 1 to kEntrySlots.
std::array<std::uint8_t, kEntryRecordSize>& entry(EntryTable& table, int n);
const std::array<std::uint8_t, kEntryRecordSize>& entry(const EntryTable& table, int n);

// A text field of a record: its bytes up to the first zero, at most size of them.
std::string field_text(const std::array<std::uint8_t, kEntryRecordSize>& record, std::size_t offset,
                       std::size_t size);

// The character that shows a record's drive: its byte + 0x2F whatever it holds (1 shows as
// "0", a never-filled 0 as "/"). Lists and printouts show the reference as "%c:%s.%s" with
// it, then the name and the extension (each up to a zero byte).
unsigned char drive_char(const std::array<std::uint8_t, kEntryRecordSize>& record);

// The character of any disk or drive number stored as digit + 1: the byte + 0x2F.
unsigned char stored_digit_char(std::uint8_t stored);

// Shows a record's file reference at the cursor: "%c:%s.%s" with the drive character, the
// name and the extension.
void show_file_reference(console::Console& console,
                         const std::array<std::uint8_t, kEntryRecordSize>& record);

// The count as an index bound: never below 0 nor past the slots, whatever the table holds.
int entries_in_use(const EntryTable& table);

// Removes entry n and closes the gap; the former last slot keeps a copy of its entry.
// Beeps and returns false, changing nothing, when n is not 1 to count.
[[nodiscard]] bool remove_entry(console::Console& console, EntryTable& table, int n);

// Adds a cleared entry n, which must be count + 1. Beeps and returns false when the table
// is full or n is out of place.
[[nodiscard]] bool append_entry(console::Console& console, EntryTable& table, int n);

// Reads an entry number on one typed line (the caller has drawn the prompt), removes that
// entry and brings back the previous page when the page shown has lost its last entry.
// A line that does not start with a number removes nothing, silently.
void remove_by_number(console::Console& console, EntryTable& table);

// The R command of the lists: clears rows 24 and 23, shows the prompt at (23, 1), then
// removes the entry whose number is typed right after it.
void ask_and_remove_entry(console::Console& console, EntryTable& table, std::string_view prompt);

// The number at the start of a typed line, after blanks: an optional sign and digits, two
// characters at most; false when the line does not start with one.
[[nodiscard]] bool parse_entry_number(const std::string& line, int& number);

// Appends an entry and runs the form on it (with its number), or says "Plus de place" at
// (20, 15) and waits for a key when the table is full.
void add_entry(console::Console& console, EntryTable& table, const std::function<void(int)>& form);

// The entries the current page shows, first to last (none when last < first): up to
// per_page of them from page x per_page + 1, never past the entries in use.
struct PageSpan {
    int first = 1;
    int last = 0;
};
PageSpan page_span(const EntryTable& table);

// Paging rules of the list screens.
void next_page(EntryTable& table);
void previous_page(EntryTable& table);
void last_page(EntryTable& table);

// Whether a byte may appear in a file name, an extension or a directory.
[[nodiscard]] bool valid_name_char(std::uint8_t c);

// The drive prefix of a typed file reference: "d:" with a digit sets the drive to d + 1 and
// returns the text after it; without a prefix the drive becomes 1 and the whole text is
// returned. nullptr (drive unchanged) when the second character is ":" after a non-digit.
const char* apply_drive_prefix(EntryTable& table, int n, const char* text);

// Writes the name and extension of entry n from text ("NAME.EXT"), then checks them: every
// character valid, and the extension "MO5" or "TO7" as target_machine allows. A text
// without "." (or a name past 8 characters) leaves the extension as it was. The fields hold
// what was copied whatever the result.
[[nodiscard]] bool parse_file_reference(EntryTable& table, int n, const char* text,
                                        std::int16_t target_machine);

// The drive prefix, then the name and extension: false when either refuses the text.
[[nodiscard]] bool accept_file_reference(EntryTable& table, int n, const char* text,
                                         std::int16_t target_machine);

// Empties the extension of new entry n before each answer of its form, so that one left by
// a refused answer never completes an answer that names none.
void forget_extension(EntryTable& table, int n);

}  // namespace orbiconf::entries
