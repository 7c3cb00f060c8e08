#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace orbiconf::platform {

// The one loop that writes a whole buffer. write_some(done) writes from byte done on and
// answers as write(2) does; a short write goes on from where it stopped and EINTR is tried
// again. Any other failure ends it: false, with errno as the call left it; a call that
// moves nothing fails with EIO rather than spin. Async-signal-safe when write_some is.
template <typename WriteSome>
bool write_whole(std::size_t size, WriteSome&& write_some) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = write_some(done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace orbiconf::platform
