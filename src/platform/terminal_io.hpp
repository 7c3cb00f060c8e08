#pragma once

#include <cstddef>
#include <cstdint>

namespace orbiconf::platform {

enum class ReadStatus {
    data,         // count bytes were read
    timeout,      // nothing came within the time asked
    interrupted,  // a signal arrived (window size, resume): look at take_events()
    closed,       // end of input, or the terminal is gone
};

struct ReadResult {
    ReadStatus status;
    std::size_t count;
};

struct TerminalEvents {
    bool repaint = false;  // the screen must be drawn again from the mirror
};

// What the console needs from a terminal: bytes in, bytes out, a clock. The POSIX
// implementation drives a real terminal (or a pipe); tests use a scripted one.
class TerminalIo {
public:
    TerminalIo() = default;
    virtual ~TerminalIo() = default;
    // Used through references only: never copied or moved, so never sliced.
    TerminalIo(const TerminalIo&) = delete;
    TerminalIo& operator=(const TerminalIo&) = delete;
    TerminalIo(TerminalIo&&) = delete;
    TerminalIo& operator=(TerminalIo&&) = delete;

    // Waits at most timeout_ms (negative: without limit) for input bytes.
    virtual ReadResult read(std::uint8_t* buffer, std::size_t capacity, int timeout_ms) = 0;

    // Writes every byte; false when the terminal is gone.
    virtual bool write(const char* data, std::size_t size) = 0;

    // Events gathered since the last call.
    virtual TerminalEvents take_events() { return {}; }

    // Monotonic clock in milliseconds.
    virtual std::int64_t now_ms() = 0;
};

}  // namespace orbiconf::platform
