#include "shell/open_or_create.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "console/input.hpp"
#include "console/titles.hpp"
#include "files/data_file.hpp"
#include "files/file_handle.hpp"

namespace orbiconf::shell {
namespace {

struct Reference {
    const char* file;  // in the current directory, matched without regard to case
    const char* shown;
};

constexpr std::array<Reference, 3> kReferences = {{
    {"xmenu.mo5", "XMENU.MO5"},
    {"xmenu.to7", "XMENU.TO7"},
    {"oc3.dat", "OC3.DAT"},
}};

bool known_kind(int kind) {
    return kind >= 0 && kind < static_cast<int>(kReferences.size());
}

// The layouts are those of the editors' loaders, restated here because the shell sits
// below them. The copy goes through buffers of its own, not through the editors' records:
// the loader reads the new file right after, so the user sees the same either way.
namespace network_layout {
constexpr std::size_t kHeaderSize = 28;
constexpr std::size_t kRecordSize = 44;
constexpr std::size_t kRecordCount = 16;
}  // namespace network_layout

namespace menu_layout {
constexpr std::size_t kCopySize = 4096;
constexpr std::size_t kTableOffset = 175;
constexpr std::size_t kCountOffset = kTableOffset + 2;
constexpr std::size_t kRecordsOffset = kTableOffset + 3;
constexpr std::size_t kRecordSize = 108;
constexpr std::size_t kRecordCount = 20;
constexpr std::size_t kDriveOffset = 32;
constexpr std::size_t kNameOffset = 33;
constexpr std::size_t kExtOffset = 41;
static_assert(kRecordsOffset + kRecordSize * kRecordCount <= kCopySize);
}  // namespace menu_layout

bool copy_network_reference(files::FileOps& files, int fd, std::vector<std::uint8_t>& content) {
    using namespace network_layout;
    content.assign(kHeaderSize + kRecordSize * kRecordCount, 0);
    // Piece by piece, the header then each record: a short piece fails the copy and the
    // rest is not read.
    std::size_t at = 0;
    for (std::size_t piece = 0; piece <= kRecordCount; ++piece) {
        const std::size_t size = piece == 0 ? kHeaderSize : kRecordSize;
        if (files::read_fully(files, fd, content.data() + at, size) != static_cast<long>(size)) {
            return false;
        }
        at += size;
    }
    return true;
}

// A fixed-width field of a record: the text's bytes, no terminating zero.
void put_field(std::uint8_t* at, std::string_view text) {
    std::copy(text.begin(), text.end(), at);
}

bool copy_menu_reference(files::FileOps& files, int fd, int kind,
                         std::vector<std::uint8_t>& content) {
    using namespace menu_layout;
    content.assign(kCopySize, 0);
    // Only a read error fails: a shorter reference is copied whole, a longer one cut.
    const long n = files::read_fully(files, fd, content.data(), content.size());
    if (n < 0) return false;

    content[kCountOffset] = 1;
    std::fill_n(content.begin() + kRecordsOffset, kRecordSize * kRecordCount, std::uint8_t{0});
    std::uint8_t* first = content.data() + kRecordsOffset;
    put_field(first, "OCDOS");
    first[kDriveOffset] = 1;
    put_field(first + kNameOffset, "OCDOS   ");
    put_field(first + kExtOffset, kind == kKindMenuTo7 ? "TO7" : "MO5");
    // The new file has the reference's length, at most the buffer's.
    content.resize(static_cast<std::size_t>(n));
    return true;
}

void show_at_message_row(console::Console& console, bool clear_row) {
    console.set_cursor(18, 1);
    if (clear_row) console.clear_to_end_of_line();
}

// What a creation that failed says on the message row, then a key: the name taken or
// refused, the reference unreadable (then the writing too), or the writing.
void report_failed_creation(console::Console& console, files::CreationOutcome outcome,
                            const Reference& reference, const char* name) {
    switch (outcome) {
        case files::CreationOutcome::created:
            return;
        case files::CreationOutcome::not_created:
            show_at_message_row(console, false);
            console.put_text(
                "Impossible de cr\x82"
                "er le fichier: ");
            console.print_formatted(" %s ", name);
            console::press_any_key(console);
            return;
        case files::CreationOutcome::no_content:
            show_at_message_row(console, true);
            console.print_formatted("Erreur de lecture fichier %s", reference.shown);
            console::press_any_key(console);
            break;
        case files::CreationOutcome::not_written:
            break;
    }
    show_at_message_row(console, true);
    console.print_formatted(
        "Erreur en \x82"
        "criture fichier %s",
        name);
    console::press_any_key(console);
}

}  // namespace

bool copy_reference(files::FileOps& files, int reference_fd, int kind,
                    std::vector<std::uint8_t>& content) {
    if (kind == kKindNetwork) return copy_network_reference(files, reference_fd, content);
    return copy_menu_reference(files, reference_fd, kind, content);
}

void open_or_create(Context& context, int kind) {
    context.status_flag = 0;
    const int fd = files::open_read_write(context.files, context.current_file.name.data());
    if (fd >= 0) {
        files::FileHandle check(context.files, fd);
        return;
    }
    // Missing, read-only or an unusable name: the same question for each.
    console::Console& console = context.console;
    console.set_cursor(18, 1);
    console.put_text(
        "Fichier inexistant voulez-vous le cr\x82"
        "er (O/N) ?");
    if (console::ask_yes_no(console)) {
        create_from_reference(context, kind);
    } else {
        context.status_flag = 1;
    }
}

void create_from_reference(Context& context, int kind) {
    console::Console& console = context.console;
    files::FileOps& files = context.files;
    context.status_flag = 1;
    if (!known_kind(kind)) return;
    const Reference& reference = kReferences[static_cast<std::size_t>(kind)];
    const char* name = context.current_file.name.data();

    const int reference_fd = files::open_read_write(files, reference.file);
    if (reference_fd < 0) {
        show_at_message_row(console, false);
        console.print_formatted("Le fichier %s doit se trouver dans le r\x8Apertoire courant",
                                reference.shown);
        console::press_any_key(console);
        return;
    }
    files::FileHandle reference_file(files, reference_fd);
    // The reference is read only once the new name is known to be free, and the new file
    // appears only complete: a failure anywhere leaves nothing on disk.
    const files::CreationOutcome outcome =
        files::create_file_with(files, name, [&](std::vector<std::uint8_t>& content) {
            return copy_reference(files, reference_fd, kind, content);
        });
    reference_file.reset();
    if (outcome == files::CreationOutcome::created) {
        context.status_flag = 0;
        return;
    }
    report_failed_creation(console, outcome, reference, name);
}

}  // namespace orbiconf::shell
