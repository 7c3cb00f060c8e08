#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "platform/terminal_io.hpp"

namespace orbiconf::platform {

// The calls the pipe reader makes, so that a test can stand in for the pipe.
class PipeCalls {
public:
    PipeCalls() = default;
    virtual ~PipeCalls() = default;
    PipeCalls(const PipeCalls&) = delete;
    PipeCalls& operator=(const PipeCalls&) = delete;
    PipeCalls(PipeCalls&&) = delete;
    PipeCalls& operator=(PipeCalls&&) = delete;

    // PeekNamedPipe: false when the pipe cannot be looked at.
    virtual bool peek(DWORD& available) = 0;
    // ReadFile: waits for some bytes; false, or no bytes, at the end of the input.
    virtual bool read(std::uint8_t* buffer, DWORD size, DWORD& count) = 0;
    virtual void sleep(DWORD ms) = 0;
    virtual std::int64_t now_ms() = 0;
};

// Standard input that is no console (a pipe, a file). A pipe cannot be waited on with a
// time limit: while a key sequence waits for its end, it is looked at every few
// milliseconds. Where it cannot be looked at (Wine's Unix pipes answer error 50, and so do
// some programs' pipes), the read waits for the bytes: the decoder, which stamps them with
// the time they came, still tells a lone Esc from a sequence sent slowly. Only a read that
// finds the end of the input says closed.
class PipeReader {
public:
    PipeReader(PipeCalls& calls, bool peekable) : calls_(calls), peekable_(peekable) {}

    // deadline: the time (of calls.now_ms) after which the read times out; -1: none.
    ReadResult read(std::uint8_t* buffer, std::size_t capacity, std::int64_t deadline);

private:
    PipeCalls& calls_;
    bool peekable_;
};

}  // namespace orbiconf::platform
