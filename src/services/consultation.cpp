/*
 * Loads a file for a run that only looks at it, and tells the user at the end that nothing was
 * written. The earlier handle and bytes are dropped first. The new ones go in only after a
 * complete read, so a failure leaves both empty.
 */
#include "services/consultation.hpp"

#include <vector>

#include "console/prompts.hpp"
#include "files/file_handle.hpp"
#include "files/file_names.hpp"
#include "files/file_opening.hpp"
#include "files/file_reading.hpp"

namespace orbiconf::services {

OpenOutcome open_current_file_to_look(Context& context, const std::string& name) {
    files::FileOps& files = context.files;
    CurrentFile& current = context.current_file;
    current.handle.reset();
    current.loaded.clear();
    const std::string matched = files::match_file_name(files, name);
    const int fd = files::open_read_only(files, matched);
    if (fd < 0) return OpenOutcome::failed;
    files::FileHandle handle(files, fd);
    std::vector<std::uint8_t> content;
    if (!files::read_whole_file(files, fd, content)) return OpenOutcome::failed;
    current.handle = std::move(handle);
    current.path = matched;
    current.loaded = std::move(content);
    return OpenOutcome::opened;
}

void report_consultation_end(console::Console& console, const char* name) {
    console.clear_screen();
    console.set_cursor(10, 1);
    // The literal is split because a hexadecimal escape takes in every hex digit after it, and the
    // c would join \x82.
    console.print_formatted(
        "%s : consultation seule, rien n'a \x82t\x82 \x82"
        "crit",
        name);
    console::press_any_key(console);
}

}  // namespace orbiconf::services
