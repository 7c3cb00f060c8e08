/*
 * Waits for input with poll, reads once and reports the outcome as a ReadStatus; output goes out
 * in a single write call.
 */
#include "console/posix_terminal.hpp"

#include <poll.h>
#include <time.h>
#include <unistd.h>

namespace orbiconf::console {

PosixTerminal::PosixTerminal(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd) {}
PosixTerminal::~PosixTerminal() { stop(); }
bool PosixTerminal::start() { return true; }
void PosixTerminal::stop() {}

ReadResult PosixTerminal::read(std::uint8_t* buffer, std::size_t capacity, int timeout_ms) {
    pollfd p{input_fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, timeout_ms);
    // Returning here keeps the read below from blocking past the timeout.
    if (ready == 0) return {ReadStatus::timeout, 0};
    ssize_t n = ::read(input_fd_, buffer, capacity);
    if (n <= 0) return {ReadStatus::closed, 0};
    return {ReadStatus::data, static_cast<std::size_t>(n)};
}

bool PosixTerminal::write(const char* data, std::size_t size) {
    return ::write(output_fd_, data, size) == static_cast<ssize_t>(size);
}

TerminalEvents PosixTerminal::take_events() { return {}; }

// Monotonic, so changing the system's date does not disturb deadlines measured with it. 2 s and
// 345678901 ns give 2345.
std::int64_t PosixTerminal::now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000 + ts.tv_nsec / 1000000;
}

}  // namespace orbiconf::console
