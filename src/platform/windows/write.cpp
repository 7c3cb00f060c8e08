/*
 * Sends bytes through WriteFile, cut by write_in_pieces into chunks of at most 1 MiB.
 */
#include "platform/windows/write.hpp"

namespace orbiconf::platform {

bool write_all(HANDLE output, const char* data, std::size_t size) {
    return write_in_pieces(data, size, [&](const char* piece, DWORD chunk, DWORD* written) {
        return WriteFile(output, piece, chunk, written, nullptr);
    });
}

}  // namespace orbiconf::platform
