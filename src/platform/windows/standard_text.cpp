// Standard output and standard error on Windows: a console takes the program's UTF-8 as
// UTF-16 characters (WriteConsoleW), so that French reads right whatever its code page; a
// file or a pipe takes the UTF-8 bytes as they are.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/system.hpp"
#include "platform/windows/file_errors.hpp"
#include "platform/windows/text.hpp"
#include "platform/windows/write.hpp"

namespace orbiconf::platform {
namespace {

bool write_console(HANDLE console, const std::wstring& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
        DWORD written = 0;
        if (WriteConsoleW(console, text.data() + done, chunk, &written, nullptr) == 0 ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

bool write_standard(DWORD which, const std::string& text) {
    HANDLE output = GetStdHandle(which);
    if (output == nullptr || output == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    DWORD mode = 0;
    SetLastError(ERROR_SUCCESS);
    const bool written = GetConsoleMode(output, &mode) != 0
                             ? write_console(output, utf8_to_wide(text))
                             : write_all(output, text.data(), text.size());
    if (!written) {
        const DWORD error = GetLastError();
        errno = error == ERROR_SUCCESS ? EIO : errno_for(error);
    }
    return written;
}

}  // namespace

bool write_standard_output(const std::string& text) {
    return write_standard(STD_OUTPUT_HANDLE, text);
}

bool write_standard_error(const std::string& text) {
    return write_standard(STD_ERROR_HANDLE, text);
}

std::string path_text(const std::string& path) {
    return bytes_to_utf8(path);
}

}  // namespace orbiconf::platform
