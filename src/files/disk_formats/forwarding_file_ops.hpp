/*
 * Passes file operations on to another FileOps, so that a derived view overrides only the calls it
 * changes, as ExportedFileOps does with real_path. Arguments go down as given, and results come
 * back untouched with whatever errno the call below left. A descriptor opened through this class
 * is therefore the lower layer's own. Nothing is stored but the reference to that layer, which may
 * itself be a forwarder.
 */
#pragma once

#include "files/file_ops.hpp"

namespace orbiconf::files::disk_formats {

// File operations that pass every call to those below them: the base of a view that
// changes what one file reads as and leaves the rest of the file system as it is.
class ForwardingFileOps : public FileOps {
public:
    // Holds a reference and takes no ownership: the object below must outlive this one.
    explicit ForwardingFileOps(FileOps& below) : below_(below) {}

    // Default arguments follow the static type, so a call through a FileOps reference uses the
    // default declared there, not this one.
    int open(const char* path, int flags, mode_t mode = 0) override {
        return below_.open(path, flags, mode);
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        return below_.read(fd, buffer, size);
    }
    ssize_t write(int fd, const void* buffer, size_t size) override {
        return below_.write(fd, buffer, size);
    }
    // These calls do not go through one another: a view that overrides pread alone leaves read
    // returning the bytes below, and a changed length has to show in lseek, fstat and stat alike.
    ssize_t pread(int fd, void* buffer, size_t size, off_t offset) override {
        return below_.pread(fd, buffer, size, offset);
    }
    ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) override {
        return below_.pwrite(fd, buffer, size, offset);
    }
    off_t lseek(int fd, off_t offset, int whence) override {
        return below_.lseek(fd, offset, whence);
    }
    int fstat(int fd, struct stat* info) override { return below_.fstat(fd, info); }
    int stat(const char* path, struct stat* info) override { return below_.stat(path, info); }
    int fsync(int fd) override { return below_.fsync(fd); }
    int sync_file_system(int fd) override { return below_.sync_file_system(fd); }
    int close(int fd) override { return below_.close(fd); }
    // Both names go down untranslated; a view that gives a file another name in real_path does not
    // change what is renamed here.
    int rename(const char* from, const char* to) override { return below_.rename(from, to); }
    int link(const char* from, const char* to) override { return below_.link(from, to); }
    int rename_noreplace(const char* from, const char* to) override {
        return below_.rename_noreplace(from, to);
    }
    int unlink(const char* path) override { return below_.unlink(path); }
    int fchown(int fd, uid_t owner, gid_t group) override {
        return below_.fchown(fd, owner, group);
    }
    int fchmod(int fd, mode_t mode) override { return below_.fchmod(fd, mode); }
    int ftruncate(int fd, off_t length) override { return below_.ftruncate(fd, length); }
    FileSystemFamily file_system_family(int fd) override { return below_.file_system_family(fd); }
    int lock_exclusive(int fd) override { return below_.lock_exclusive(fd); }
    std::optional<std::string> real_path(const char* path) override {
        return below_.real_path(path);
    }
    std::optional<std::vector<std::string>> list_directory(const char* path) override {
        return below_.list_directory(path);
    }
    std::optional<FatVolumePlace> fat_volume_place(int fd) override {
        return below_.fat_volume_place(fd);
    }
    std::optional<std::string> state_directory() override { return below_.state_directory(); }
    // The three calls of a guarded change reach the same object below, so an override of one must
    // still keep begin paired with commit or drop there.
    [[nodiscard]] bool begin_guarded_change() override { return below_.begin_guarded_change(); }
    [[nodiscard]] bool commit_guarded_change() override { return below_.commit_guarded_change(); }
    void drop_guarded_change() override { below_.drop_guarded_change(); }

protected:
    // Lets an override reach the lower layer. Calling its own virtual method instead would come
    // back to the override: ExportedFileOps::real_path would recurse without end.
    FileOps& below() { return below_; }

private:
    FileOps& below_;
};

}  // namespace orbiconf::files::disk_formats
