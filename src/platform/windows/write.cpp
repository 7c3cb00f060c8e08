#include "platform/windows/write.hpp"

#include <algorithm>

#include "platform/write_whole.hpp"

namespace orbiconf::platform {

bool write_all(HANDLE output, const char* data, std::size_t size) {
    return write_whole(size, [&](std::size_t done) -> ssize_t {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1U << 20));
        if (WriteFile(output, data + done, chunk, &written, nullptr) != 0) return written;
        errno = EIO;  // never a stale EINTR that would try again
        return -1;
    });
}

}  // namespace orbiconf::platform
