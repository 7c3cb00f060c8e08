#include "services/current_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <vector>

#include "files/file_names.hpp"
#include "files/file_opening.hpp"
#include "files/file_reading.hpp"
#include "files/safe_save.hpp"

namespace orbiconf::services {
namespace {

// A file that does not open for reading and writing, or cannot then be read, is neither.
enum class DiskState { as_loaded, changed, will_not_open_read_write };

// Whether the file under the current file's path holds expected (as_loaded).
DiskState disk_state(Context& context, const std::vector<std::uint8_t>& expected) {
    files::FileOps& files = context.files;
    const int fd = files::open_read_write(files, context.current_file.path);
    if (fd < 0) return DiskState::will_not_open_read_write;
    files::FileHandle handle(files, fd);
    std::vector<std::uint8_t> now;
    if (!files::read_whole_file(files, fd, now)) return DiskState::will_not_open_read_write;
    return now == expected ? DiskState::as_loaded : DiskState::changed;
}

// The bytes loaded with the region laid over them: what the file holds after the save.
std::vector<std::uint8_t> with_region(std::vector<std::uint8_t> content, std::size_t offset,
                                      const std::uint8_t* bytes, std::size_t size) {
    if (content.size() < offset + size) content.resize(offset + size, 0);
    std::copy(bytes, bytes + size, content.begin() + static_cast<std::ptrdiff_t>(offset));
    return content;
}

// Whether the file under its path holds expected (it does after a save that failed only
// once its bytes were in place, at the directory sync).
bool disk_holds(Context& context, const std::vector<std::uint8_t>& expected) {
    return disk_state(context, expected) == DiskState::as_loaded;
}

// Reads the open file whole and makes it the current file; failed when it cannot be read.
OpenOutcome take_as_current(Context& context, files::FileHandle handle,
                            const std::string& matched) {
    std::vector<std::uint8_t> content;
    if (!files::read_whole_file(context.files, handle.get(), content)) return OpenOutcome::failed;
    CurrentFile& current = context.current_file;
    current.handle = std::move(handle);
    current.path = matched;
    current.loaded = std::move(content);
    return OpenOutcome::opened;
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
        if (fd < 0) {
            return files::is_read_only_file(files, matched) ? OpenOutcome::read_only
                                                            : OpenOutcome::failed;
        }
        files::FileHandle handle(files, fd);
        // Without locks on this file system the run goes on unlocked: the check that the
        // bytes on disk are still those loaded guards the save.
        switch (files::lock_for_editing(files, fd)) {
            case files::LockOutcome::locked:
            case files::LockOutcome::unavailable:
                break;
            case files::LockOutcome::busy:
                return OpenOutcome::busy;
            case files::LockOutcome::failed:
                return OpenOutcome::failed;
        }
        struct stat locked;
        struct stat named;
        if (files.fstat(fd, &locked) != 0) return OpenOutcome::failed;
        if (files.stat(matched.c_str(), &named) != 0) continue;
        if (locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) continue;
        return take_as_current(context, std::move(handle), matched);
    }
    return OpenOutcome::busy;
}

OpenOutcome open_current_file_to_look(Context& context, const std::string& name) {
    files::FileOps& files = context.files;
    context.current_file.handle.reset();
    context.current_file.loaded.clear();
    const std::string matched = files::match_file_name(files, name);
    const int fd = files::open_read_only(files, matched);
    if (fd < 0) return OpenOutcome::failed;
    return take_as_current(context, files::FileHandle(files, fd), matched);
}

SaveReport save_current_file(Context& context, std::size_t offset, const std::uint8_t* bytes,
                             std::size_t size, ReplaceChangedFile may_replace) {
    CurrentFile& current = context.current_file;
    if (current.path.empty()) return {SaveOutcome::failed, EBADF};
    const DiskState state = disk_state(context, current.loaded);
    // A file that cannot be read back cannot be saved safely either.
    if (state == DiskState::will_not_open_read_write) return {SaveOutcome::failed, errno};
    if (state == DiskState::changed) {
        if (!may_replace(context)) return {SaveOutcome::declined, 0};
    }
    // A save by rename puts a new file under the name; the lock moves to it with the save,
    // so that another run still finds the file busy until this one closes it.
    const bool saved =
        files::save_region(context.files, current.path, offset, bytes, size, &current.handle);
    const int error = errno;
    // A region the save refused (past any file) says nothing of the disk.
    if (!saved && offset > current.loaded.size()) return {SaveOutcome::failed, error};
    // What is on disk, for a later save of the same run: after a failure the new bytes may
    // be in place all the same (only the directory sync failed).
    std::vector<std::uint8_t> saved_bytes = with_region(current.loaded, offset, bytes, size);
    if (!saved) {
        if (disk_holds(context, saved_bytes)) current.loaded = std::move(saved_bytes);
        return {SaveOutcome::failed, error};
    }
    current.loaded = std::move(saved_bytes);
    return {SaveOutcome::saved, 0};
}

void close_current_file(Context& context) {
    context.current_file.handle.reset();
}

}  // namespace orbiconf::services
