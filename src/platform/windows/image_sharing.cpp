// What the other programs sharing a disk image do with it, on Windows: a program that holds
// it open for writing refuses an open that shares reading only (a sharing violation).
#include <windows.h>

#include <cerrno>

#include "platform/file_calls.hpp"
#include "platform/windows/file_errors.hpp"
#include "platform/windows/win32_path.hpp"

namespace orbiconf::platform {

int system_written_elsewhere(const char* path) {
    const std::wstring name = win32_path(path);
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return 0;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) return 1;
    errno = errno_for(error);
    return -1;
}

int system_lock_image_bytes(int) {
    // QEMU's locks are open file description locks, which Windows has not.
    errno = ENOSYS;
    return -1;
}

std::optional<std::string> system_loop_backing_file(int) {
    return std::nullopt;  // no loop devices
}

}  // namespace orbiconf::platform
