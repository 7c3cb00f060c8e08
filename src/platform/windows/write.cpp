#include "platform/windows/write.hpp"

#include <algorithm>

namespace orbiconf::platform {

bool write_all(HANDLE output, const char* data, std::size_t size) {
    while (size > 0) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1U << 20));
        if (WriteFile(output, data, chunk, &written, nullptr) == 0 || written == 0) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace orbiconf::platform
