#include "platform/windows/pipe_reader.hpp"

#include <algorithm>

namespace orbiconf::platform {
namespace {

// How often a pipe is looked at while a key sequence waits for its end.
constexpr std::int64_t kPipePollMs = 5;

}  // namespace

ReadResult PipeReader::read(std::uint8_t* buffer, std::size_t capacity, std::int64_t deadline) {
    while (peekable_ && deadline >= 0) {
        DWORD available = 0;
        if (!calls_.peek(available)) {
            // A writer gone with nothing left fails the same way: the read below says so.
            peekable_ = false;
            break;
        }
        if (available > 0) break;
        const std::int64_t left = deadline - calls_.now_ms();
        if (left <= 0) return {ReadStatus::timeout, 0};
        calls_.sleep(static_cast<DWORD>(std::min(left, kPipePollMs)));
    }
    const DWORD asked = static_cast<DWORD>(std::min<std::size_t>(capacity, 1U << 16));
    DWORD count = 0;
    if (!calls_.read(buffer, asked, count) || count == 0) return {ReadStatus::closed, 0};
    return {ReadStatus::data, count};
}

}  // namespace orbiconf::platform
