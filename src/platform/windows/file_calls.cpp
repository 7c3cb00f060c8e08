// The system file calls on Windows: each POSIX-style call of the file seam done with Win32, on
// descriptors of the C runtime (_open_osfhandle) so that they close like any other. Names are code
// page 437 bytes, given to Windows in UTF-16 as absolute "\\?\" paths (win32_path.hpp); Windows
// itself matches them without regard to case.
#include "platform/file_calls.hpp"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/windows/file_errors.hpp"
#include "platform/windows/kept_attributes.hpp"
#include "platform/windows/text.hpp"
#include "platform/windows/volume.hpp"
#include "platform/windows/win32_path.hpp"

namespace orbiconf::platform {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// One byte far past the end of any data file: Windows locks are mandatory, so a lock on the
// data would refuse the reads and writes of this very program through its other handles.
constexpr DWORD kLockOffsetHigh = 0x40000000;

int fail(DWORD error = GetLastError(), WindowsCall call = WindowsCall::other) {
    errno = errno_for(error, call);
    return -1;
}

// -1 with errno set to error, for what Windows does not answer by itself.
int fail_with(int error) {
    errno = error;
    return -1;
}

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));  // NOLINT(performance-no-int-to-ptr)
}

std::wstring wide(const char* path) {
    return platform::win32_path(path);
}

bool starts_hidden(const char* path) {
    const std::string name(path);
    const std::size_t separator = name.find_last_of("/\\:");
    const std::size_t base = separator == std::string::npos ? 0 : separator + 1;
    return base < name.size() && name[base] == '.';
}

DWORD creation_disposition(int flags) {
    if ((flags & O_CREAT) != 0) {
        if ((flags & O_EXCL) != 0) return CREATE_NEW;
        return (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
    }
    return (flags & O_TRUNC) != 0 ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

DWORD desired_access(int flags) {
    DWORD access = 0;
    switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
        case O_WRONLY:
            access = GENERIC_WRITE;
            break;
        case O_RDWR:
            access = GENERIC_READ | GENERIC_WRITE;
            break;
        default:
            access = GENERIC_READ;
            break;
    }
    if ((flags & O_APPEND) != 0) access = (access & ~DWORD{GENERIC_WRITE}) | FILE_APPEND_DATA;
    return access;
}

std::int64_t unix_seconds(const FILETIME& time) {
    const std::uint64_t ticks =
        (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    constexpr std::uint64_t kTicksPerSecond = 10000000;
    constexpr std::uint64_t kEpochDifference = 11644473600ULL;  // 1601 to 1970, in seconds
    const std::uint64_t seconds = ticks / kTicksPerSecond;
    return seconds > kEpochDifference ? static_cast<std::int64_t>(seconds - kEpochDifference) : 0;
}

// A stat made of what Windows knows of an open file. Read-only is the attribute; the
// identity is the volume and the file index.
void fill_stat(const BY_HANDLE_FILE_INFORMATION& file, struct stat* info) {
    *info = {};
    const bool directory = (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const bool read_only = (file.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    unsigned mode = (directory ? S_IFDIR : S_IFREG) | S_IRUSR;
    if (!read_only) mode |= S_IWUSR;
    if (directory) mode |= S_IXUSR;
    info->st_mode = static_cast<decltype(info->st_mode)>(mode);
    const std::uint64_t size =
        (static_cast<std::uint64_t>(file.nFileSizeHigh) << 32) | file.nFileSizeLow;
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());
    info->st_size = static_cast<off_t>(std::min(size, kLargest));
    info->st_nlink = static_cast<decltype(info->st_nlink)>(
        std::min<DWORD>(file.nNumberOfLinks, std::numeric_limits<decltype(info->st_nlink)>::max()));
    info->st_dev = static_cast<decltype(info->st_dev)>(file.dwVolumeSerialNumber);
    // st_ino is 16 bits wide here: the index folded into it.
    const DWORD index = file.nFileIndexLow ^ file.nFileIndexHigh;
    info->st_ino = static_cast<decltype(info->st_ino)>((index ^ (index >> 16)) & 0xFFFF);
    info->st_mtime = static_cast<decltype(info->st_mtime)>(unix_seconds(file.ftLastWriteTime));
    info->st_atime = static_cast<decltype(info->st_atime)>(unix_seconds(file.ftLastAccessTime));
    info->st_ctime = static_cast<decltype(info->st_ctime)>(unix_seconds(file.ftCreationTime));
}

bool is_directory_handle(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION file;
    return GetFileInformationByHandle(handle, &file) != 0 &&
           (file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_directory_path(const char* path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The temporary is hidden while it is being written; the name it takes must not be.
[[nodiscard]] bool show_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & FILE_ATTRIBUTE_HIDDEN) == 0) return true;
    const DWORD shown = attributes & ~DWORD{FILE_ATTRIBUTE_HIDDEN};
    return SetFileAttributesW(path.c_str(), shown == 0 ? FILE_ATTRIBUTE_NORMAL : shown) != 0;
}

}  // namespace

int system_open(const char* path, int flags, mode_t mode) {
    // CON, PRN, NUL ... name devices, whatever the directory: never a data file. Not there
    // to open; taken, to a creation. A folder of such a name (made on Linux, or on a share)
    // is a folder like any other.
    if ((flags & O_DIRECTORY) == 0 && platform::is_reserved_device_name(path)) {
        return fail_with((flags & O_CREAT) != 0 ? EEXIST : ENOENT);
    }
    const std::wstring name = wide(path);
    HANDLE handle = INVALID_HANDLE_VALUE;
    if ((flags & O_DIRECTORY) != 0) {
        handle = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (handle != INVALID_HANDLE_VALUE && !is_directory_handle(handle)) {
            CloseHandle(handle);
            errno = ENOTDIR;
            return -1;
        }
    } else {
        DWORD attributes = FILE_ATTRIBUTE_NORMAL;
        if ((flags & O_CREAT) != 0) {
            attributes = 0;
            if ((mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
            // The program's own files (temporaries, journals) are hidden, as their dot
            // names hide them on Linux: out of DIR and Explorer.
            if (starts_hidden(path)) attributes |= FILE_ATTRIBUTE_HIDDEN;
            if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
        }
        handle = CreateFileW(name.c_str(), desired_access(flags), kShareAll, nullptr,
                             creation_disposition(flags), attributes, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) return fail();
    if ((flags & O_DIRECTORY) == 0 && GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        return fail_with(ENXIO);
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags & O_APPEND);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

ssize_t system_read(int fd, void* buffer, size_t size) {
    DWORD done = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, 1U << 30));
    if (ReadFile(handle_of(fd), buffer, asked, &done, nullptr) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
        return fail(error);
    }
    return static_cast<ssize_t>(done);
}

ssize_t system_write(int fd, const void* buffer, size_t size) {
    DWORD done = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, 1U << 30));
    if (WriteFile(handle_of(fd), buffer, asked, &done, nullptr) == 0) return fail();
    return static_cast<ssize_t>(done);
}

namespace {

OVERLAPPED at_offset(off_t offset) {
    OVERLAPPED position{};
    const auto wide_offset = static_cast<std::uint64_t>(offset);
    position.Offset = static_cast<DWORD>(wide_offset & 0xFFFFFFFFU);
    position.OffsetHigh = static_cast<DWORD>(wide_offset >> 32);
    return position;
}

// A read or a write at an offset moves the handle's position on Windows; pread and pwrite
// leave it where it was, for the next read or write to go on from.
class PositionKept {
public:
    explicit PositionKept(HANDLE handle) : handle_(handle) {
        kept_ = SetFilePointerEx(handle_, LARGE_INTEGER{}, &position_, FILE_CURRENT) != 0;
    }
    ~PositionKept() {
        if (kept_) SetFilePointerEx(handle_, position_, nullptr, FILE_BEGIN);
    }
    PositionKept(const PositionKept&) = delete;
    PositionKept& operator=(const PositionKept&) = delete;

private:
    HANDLE handle_;
    LARGE_INTEGER position_{};
    bool kept_ = false;
};

}  // namespace

ssize_t system_pread(int fd, void* buffer, size_t size, off_t offset) {
    if (offset < 0) return fail_with(EINVAL);
    OVERLAPPED position = at_offset(offset);
    DWORD done = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, 1U << 30));
    const PositionKept kept(handle_of(fd));
    if (ReadFile(handle_of(fd), buffer, asked, &done, &position) == 0) {
        const DWORD error = GetLastError();
        if (error == ERROR_HANDLE_EOF) return 0;
        return fail(error);
    }
    return static_cast<ssize_t>(done);
}

ssize_t system_pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    if (offset < 0) return fail_with(EINVAL);
    OVERLAPPED position = at_offset(offset);
    DWORD done = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(size, 1U << 30));
    const PositionKept kept(handle_of(fd));
    if (WriteFile(handle_of(fd), buffer, asked, &done, &position) == 0) return fail();
    return static_cast<ssize_t>(done);
}

off_t system_lseek(int fd, off_t offset, int whence) {
    LARGE_INTEGER distance;
    distance.QuadPart = offset;
    LARGE_INTEGER position;
    // SEEK_SET, SEEK_CUR and SEEK_END are FILE_BEGIN, FILE_CURRENT and FILE_END.
    if (SetFilePointerEx(handle_of(fd), distance, &position, static_cast<DWORD>(whence)) == 0) {
        return fail();
    }
    if (position.QuadPart > std::numeric_limits<off_t>::max()) return fail_with(EOVERFLOW);
    return static_cast<off_t>(position.QuadPart);
}

int system_fstat(int fd, struct stat* info) {
    BY_HANDLE_FILE_INFORMATION file;
    if (GetFileInformationByHandle(handle_of(fd), &file) == 0) return fail();
    fill_stat(file, info);
    return 0;
}

int system_stat(const char* path, struct stat* info) {
    if (platform::is_reserved_device_name(path) && !is_directory_path(path)) {
        return fail_with(ENOENT);
    }
    // Opened for no access at all: only what the directory says of the file is read.
    HANDLE handle = CreateFileW(wide(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return fail();
    BY_HANDLE_FILE_INFORMATION file;
    const bool known = GetFileInformationByHandle(handle, &file) != 0;
    const DWORD error = GetLastError();
    CloseHandle(handle);
    if (!known) return fail(error);
    fill_stat(file, info);
    return 0;
}

int system_fsync(int fd) {
    HANDLE handle = handle_of(fd);
    // A directory's entries are the file system's journal to keep: nothing to flush here,
    // which is what EINVAL says to the callers.
    if (is_directory_handle(handle)) return fail_with(EINVAL);
    return FlushFileBuffers(handle) != 0 ? 0 : fail();
}

// Windows has no syncfs: the file's own flush.
int system_sync_file_system(int fd) {
    return system_fsync(fd);
}

int system_close(int fd) {
    return ::_close(fd);
}

namespace {

std::wstring base_name(const std::wstring& path) {
    const std::size_t separator = path.find_last_of(L"/\\:");
    return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// FileRenameInfoEx, which MinGW's headers hide behind a version test they misspell.
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);

// Windows refuses to replace a file that is open, here or in another program. A rename
// with POSIX semantics (Windows 10 1709 and later, on NTFS) replaces it all the same, in
// one step: the open handles keep the old file.
// Both names are in one directory, so the new name is given alone.
bool replace_open_file(const std::wstring& from, const std::wstring& to) {
    HANDLE source = CreateFileW(from.c_str(), DELETE | SYNCHRONIZE, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (source == INVALID_HANDLE_VALUE) return false;
    const std::wstring name = base_name(to);
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + name.size() * sizeof(wchar_t));
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    rename->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
    std::copy(name.begin(), name.end(), rename->FileName);
    const bool renamed = SetFileInformationByHandle(source, kFileRenameInfoEx, rename,
                                                    static_cast<DWORD>(buffer.size())) != 0;
    const DWORD error = GetLastError();
    CloseHandle(source);
    SetLastError(error);
    return renamed;
}

}  // namespace

int system_rename(const char* from, const char* to) {
    if (platform::is_reserved_device_name(to)) return fail_with(EACCES);
    const std::wstring source = wide(from);
    const std::wstring target = wide(to);
    // The new file keeps what the old one had (hidden, system, its creation time); with no
    // old file, the temporary only stops being hidden.
    const auto kept = attributes_to_keep(target);
    if (kept ? !give_attributes(source, *kept) : !show_file(source)) return fail();
    if (MoveFileExW(source.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        const DWORD error = GetLastError();
        if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return fail(error);
        // The old file cannot be replaced where it stands (held open, FAT, older Windows,
        // Wine): EBUSY, as Linux says of a busy target, and the save writes in place instead.
        if (!replace_open_file(source, target)) return fail_with(EBUSY);
    }
    // Checked once in place: a file system that dropped them on the way gets them again.
    if (kept && !has_attributes(target, *kept) && !give_attributes(target, *kept)) return fail();
    return 0;
}

int system_link(const char* from, const char* to) {
    if (platform::is_reserved_device_name(to)) return fail_with(EEXIST);
    return CreateHardLinkW(wide(to).c_str(), wide(from).c_str(), nullptr) != 0 ? 0 : fail();
}

int system_rename_noreplace(const char* from, const char* to) {
    if (platform::is_reserved_device_name(to)) return fail_with(EEXIST);
    const std::wstring source = wide(from);
    if (!show_file(source)) return fail();
    // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
    return MoveFileExW(source.c_str(), wide(to).c_str(), MOVEFILE_WRITE_THROUGH) != 0 ? 0 : fail();
}

int system_unlink(const char* path) {
    if (platform::is_reserved_device_name(path)) return fail_with(ENOENT);
    return DeleteFileW(wide(path).c_str()) != 0 ? 0 : fail();
}

// Windows gives a new file the permissions its directory passes on; there is no owner
// to hand over.
int system_fchown(int, uid_t, gid_t) {
    return 0;
}

// The one mode bit Windows keeps is the owner's write bit: the read-only attribute.
int system_fchmod(int fd, mode_t mode) {
    HANDLE handle = handle_of(fd);
    BY_HANDLE_FILE_INFORMATION file;
    if (GetFileInformationByHandle(handle, &file) == 0) return fail();
    DWORD attributes = file.dwFileAttributes & ~DWORD{FILE_ATTRIBUTE_READONLY};
    if ((mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
    if (attributes == file.dwFileAttributes) return 0;
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic) != 0 ? 0
                                                                                        : fail();
}

int system_ftruncate(int fd, off_t length) {
    if (length < 0) return fail_with(EINVAL);
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = length;
    return SetFileInformationByHandle(handle_of(fd), FileEndOfFileInfo, &end, sizeof end) != 0
               ? 0
               : fail();
}

FileSystemFamily system_file_system_family(int fd) {
    wchar_t name[MAX_PATH + 1] = {};
    if (GetVolumeInformationByHandleW(handle_of(fd), nullptr, 0, nullptr, nullptr, nullptr, name,
                                      MAX_PATH + 1) == 0) {
        return FileSystemFamily::other;
    }
    return file_system_family_named(name);
}

int system_lock_exclusive(int fd) {
    OVERLAPPED position{};
    position.OffsetHigh = kLockOffsetHigh;
    // Released when the handle is closed, as flock's lock is.
    if (LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                   &position) == 0) {
        const DWORD error = GetLastError();
        return fail(error == ERROR_IO_PENDING ? ERROR_LOCK_VIOLATION : error, WindowsCall::lock);
    }
    return 0;
}

std::optional<std::string> system_real_path(const char* path) {
    if (platform::is_reserved_device_name(path) && !is_directory_path(path)) {
        fail_with(ENOENT);
        return std::nullopt;
    }
    const std::wstring name = wide(path);
    std::wstring full;
    // The file a link names, as realpath gives it; the name made absolute where the file
    // system cannot say.
    HANDLE handle = CreateFileW(name.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        fail();
        return std::nullopt;
    }
    const DWORD final_size = GetFinalPathNameByHandleW(handle, nullptr, 0, VOLUME_NAME_DOS);
    if (final_size > 0) {
        full.resize(final_size);
        const DWORD written =
            GetFinalPathNameByHandleW(handle, full.data(), final_size, VOLUME_NAME_DOS);
        full.resize(written < final_size ? written : 0);
    }
    CloseHandle(handle);
    if (full.empty()) {
        const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
        if (size == 0) {
            fail();
            return std::nullopt;
        }
        full.resize(size);
        const DWORD written = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
        full.resize(written < size ? written : 0);
    }
    if (full.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        full = L"\\\\" + full.substr(8);
    } else if (full.rfind(L"\\\\?\\", 0) == 0) {
        full = full.substr(4);
    }
    // The save works in the file's directory, found at the last '/'.
    std::replace(full.begin(), full.end(), L'\\', L'/');
    return platform::wide_to_bytes(full);
}

std::optional<std::vector<std::string>> system_list_directory(const char* path) {
    std::wstring pattern = wide(path);
    if (!pattern.empty() && pattern.back() != L'\\') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                     FindExSearchNameMatch, nullptr, 0);
    std::vector<std::string> names;
    if (search == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
        fail();
        return std::nullopt;
    }
    do {
        const std::wstring name = entry.cFileName;
        if (name != L"." && name != L"..") names.push_back(platform::wide_to_bytes(name));
    } while (FindNextFileW(search, &entry) != 0);
    FindClose(search);
    return names;
}

}  // namespace orbiconf::platform

namespace orbiconf::platform {

int system_change_directory(const char* path) {
    return enter_directory(path);
}

}  // namespace orbiconf::platform
