#include "shell/current_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "console/input.hpp"
#include "console/titles.hpp"
#include "files/data_file.hpp"
#include "shell/file_choice.hpp"

namespace orbiconf::shell {
namespace {

// The whole content of an open file, read from its start; false on a read error.
bool read_whole_file(files::FileOps& files, int fd, std::vector<std::uint8_t>& content) {
    content.clear();
    std::uint8_t chunk[4096];
    for (off_t offset = 0;;) {
        const ssize_t n = files.pread(fd, chunk, sizeof chunk, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        content.insert(content.end(), chunk, chunk + n);
        offset += static_cast<off_t>(n);
    }
}

enum class DiskState { as_loaded, changed, unreadable };

// Whether the file under its path still holds the bytes read at the load.
DiskState disk_state(Context& context) {
    files::FileOps& files = context.files;
    const int fd = files::open_read_write(files, context.current_file.path);
    if (fd < 0) return DiskState::unreadable;
    files::FileHandle handle(files, fd);
    std::vector<std::uint8_t> now;
    if (!read_whole_file(files, fd, now)) return DiskState::unreadable;
    return now == context.current_file.loaded ? DiskState::as_loaded : DiskState::changed;
}

}  // namespace

OpenOutcome open_current_file(Context& context, const std::string& name) {
    files::FileOps& files = context.files;
    CurrentFile& current = context.current_file;
    current.handle.reset();
    current.loaded.clear();
    const std::string matched = files::match_file_name(files, name);
    // A run that saves meanwhile puts a new file under the name: the lock taken on the old
    // one would guard nothing, so the file is opened again until the name and the locked
    // file agree.
    for (int attempt = 0; attempt < 10; ++attempt) {
        const int fd = files::open_read_write(files, matched);
        if (fd < 0) return OpenOutcome::failed;
        files::FileHandle handle(files, fd);
        if (files.lock_exclusive(fd) != 0) {
            return errno == EWOULDBLOCK ? OpenOutcome::busy : OpenOutcome::failed;
        }
        struct stat locked;
        struct stat named;
        if (files.fstat(fd, &locked) != 0) return OpenOutcome::failed;
        if (files.stat(matched.c_str(), &named) != 0) continue;
        if (locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) continue;
        std::vector<std::uint8_t> content;
        if (!read_whole_file(files, fd, content)) return OpenOutcome::failed;
        current.handle = std::move(handle);
        current.path = matched;
        current.loaded = std::move(content);
        return OpenOutcome::opened;
    }
    return OpenOutcome::busy;
}

SaveOutcome save_current_file(Context& context, std::size_t offset, const std::uint8_t* bytes,
                              std::size_t size) {
    CurrentFile& current = context.current_file;
    if (current.path.empty()) return SaveOutcome::failed;
    const DiskState state = disk_state(context);
    // A file that cannot be read back cannot be saved safely either.
    if (state == DiskState::unreadable) return SaveOutcome::failed;
    if (state == DiskState::changed) {
        console::Console& console = context.console;
        console.set_cursor(12, 1);
        console.put_text("Fichier modifi\x82 depuis sa lecture, le remplacer (O/N) ?");
        if (!console::ask_yes_no(console)) return SaveOutcome::declined;
    }
    // A save by rename puts a new file under the name; the lock moves to it with the save,
    // so that another run still finds the file busy until this one closes it.
    files::FileHandle new_lock;
    const bool saved =
        files::save_region(context.files, current.path, offset, bytes, size, &new_lock);
    if (new_lock.is_open()) current.handle = std::move(new_lock);
    if (!saved) return SaveOutcome::failed;
    // What is on disk now, for a later save of the same run.
    if (current.loaded.size() < offset + size) current.loaded.resize(offset + size, 0);
    std::copy(bytes, bytes + size, current.loaded.begin() + static_cast<std::ptrdiff_t>(offset));
    return SaveOutcome::saved;
}

LoadOutcome open_for_load(Context& context, const std::string& name) {
    switch (open_current_file(context, name)) {
        case OpenOutcome::opened:
            return LoadOutcome::loaded;
        case OpenOutcome::busy:
            return LoadOutcome::busy;
        case OpenOutcome::failed:
            break;
    }
    return LoadOutcome::defective;
}

void report_failed_load(Context& context, LoadOutcome outcome) {
    if (outcome == LoadOutcome::busy) {
        report_busy_file(context);
    } else {
        report_missing_file(context);
    }
}

void show_validation_question(console::Console& console, const char* name) {
    console.set_cursor(10, 1);
    console.put_text("Validation des modifications dans: ");
    console.reverse_on();
    console.print_formatted(" %s ", name);
    console.reverse_off();
    console.put_text(" (O/N)");
}

void report_save_outcome(console::Console& console, const char* name, SaveOutcome outcome) {
    console.set_cursor(10, 1);
    if (outcome == SaveOutcome::saved) {
        console.print_formatted("%s mis \x85 jour\n", name);
    } else {
        console.print_formatted("mise \x85 jour de %s impossible", name);
    }
    console::press_any_key(console);
}

void report_busy_file(Context& context) {
    context.console.set_cursor(18, 1);
    context.console.put_text("Fichier en cours de modification sur un autre terminal");
    console::press_any_key(context.console);
}

void close_current_file(Context& context) {
    context.current_file.handle.reset();
}

}  // namespace orbiconf::shell
