#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/file_handle.hpp"
#include "files/file_ops.hpp"

namespace orbiconf::files {

// Writes size bytes at offset into the named (matched) file so that a failure at any step
// leaves the file as it was: a hidden temporary beside the real target (symlinks resolved)
// holding the old bytes with the region laid over them, the original owner and mode, fsync,
// rename over it, fsync of the directory. The file's length becomes the larger of its old
// length and offset + size; every byte outside the region is kept. Files that a rename
// would change for their users (several hard links, setuid or setgid, an owner or mode that
// cannot be given to the temporary, a directory without room for a temporary) are written
// in place instead; owner and mode are given only where they differ from the temporary's.
// A read-only file is never written. False on any failure; a failure that comes after the
// rename (syncing the directory) leaves the new bytes in place and still reports false.
// With lock given, a file replaced by rename is locked (flock) before it takes the name,
// and lock receives the descriptor that holds it: the caller's lock on the old file no
// longer guards anything once the name points at the new one. A file written in place
// keeps whatever lock it had, and lock is left as it was; so is lock where the file system
// has no locks.
bool save_region(FileOps& files, const std::string& name, std::size_t offset,
                 const std::uint8_t* bytes, std::size_t size, FileHandle* lock = nullptr);

enum class CreationOutcome {
    created,
    not_created,  // the name is taken (errno EEXIST) or no file can be made there
    no_content,   // the content callback failed
    not_written,  // writing, syncing or putting the file in place failed
};

// Creates the file name, with mode 0666 less the umask, holding the bytes that content puts
// in its vector. The file appears only when complete: it is written and synced under a
// hidden temporary name beside it, then put in place with renameat2(RENAME_NOREPLACE), or
// with link() where that is refused as unsupported, or, where both are refused (FAT), by
// writing the new name itself, made with O_EXCL; none of them replaces anything. Refused
// (errno EEXIST) when the directory holds an entry of that name in any letter case, and
// when the directory cannot be listed. The temporary is made before content is called, so
// a name that cannot be created is known before anything is read. On any failure no file
// of that name is left behind.
[[nodiscard]] CreationOutcome create_file_with(
    FileOps& files, const std::string& name,
    const std::function<bool(std::vector<std::uint8_t>&)>& content);

}  // namespace orbiconf::files
