#pragma once

#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/write_whole.hpp"

namespace orbiconf::platform {

// Writes every byte through write_piece(data, chunk, &written), a call shaped as WriteFile
// and WritePrinter are (nonzero on success), in pieces a DWORD can count; false when a
// piece fails or takes nothing.
template <typename WritePiece>
bool write_in_pieces(const char* data, std::size_t size, WritePiece&& write_piece) {
    return write_whole(size, [&](std::size_t done) -> ssize_t {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(size - done, 1U << 20));
        if (write_piece(data + done, chunk, &written) != 0) return written;
        errno = EIO;  // never a stale EINTR that would try again
        return -1;
    });
}

// Writes every byte to a console, a file or a pipe.
bool write_all(HANDLE output, const char* data, std::size_t size);

}  // namespace orbiconf::platform
