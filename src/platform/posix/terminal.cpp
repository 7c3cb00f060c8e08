#include "platform/posix/terminal.hpp"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "platform/key_decoder.hpp"
#include "platform/posix/signals.hpp"
#include "platform/screen_sequences.hpp"
#include "platform/write_whole.hpp"

namespace orbiconf::platform {
namespace {

// What the signal handlers need. Signal handlers cannot reach an object, so this is the
// one piece of process-wide state; only async-signal-safe calls touch it from a handler.
struct SignalState {
    int input_fd = -1;
    int output_fd = -1;
    int wake_read = -1;
    int wake_write = -1;
    termios saved{};
    termios raw{};
    bool have_saved = false;
    volatile sig_atomic_t raw_active = 0;  // raw mode and the alternate screen are on
    // Keys piped in, a terminal for output: only the alternate screen is on.
    volatile sig_atomic_t screen_only = 0;
    volatile sig_atomic_t active = 0;  // started: a resumed process takes raw mode back
    volatile sig_atomic_t resumed = 0;
    volatile sig_atomic_t resized = 0;
    // The window title's sequences, written with the alternate screen's.
    char title_on[1100] = {};
    std::size_t title_on_size = 0;
};

// Gives back the title that the terminal had before title_on.
constexpr char kTitleOff[] = "\x1b[23;0t";

SignalState g_state;

void write_signal_safe(int fd, const char* data, std::size_t size) {
    write_whole(size, [&](std::size_t done) { return ::write(fd, data + done, size - done); });
}

// Async-signal-safe, and never waits: a terminal whose output is stopped (XOFF, Scroll Lock,
// a link that no longer reads) drops what it cannot take, so that every exit ends at once.
// The descriptor is made non-blocking only for the write: the shell shares it.
void write_without_waiting(int fd, const char* data, std::size_t size) {
    const int flags = fcntl(fd, F_GETFL);
    const bool switched =
        flags >= 0 && (flags & O_NONBLOCK) == 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
    write_signal_safe(fd, data, size);
    if (switched) fcntl(fd, F_SETFL, flags);
}

// Async-signal-safe: the alternate screen and the program's title.
void write_enter_screen(int fd) {
    write_signal_safe(fd, kEnterScreen, sizeof kEnterScreen - 1);
    write_signal_safe(fd, g_state.title_on, g_state.title_on_size);
}

// Async-signal-safe. Output stopped by TCOOFF (XOFF, Scroll Lock) is started again first, or
// the sequences would be dropped and the shell would come back inside the alternate screen.
void write_leave_screen(int fd) {
    tcflow(fd, TCOON);
    write_without_waiting(fd, kLeaveScreen, sizeof kLeaveScreen - 1);
    if (g_state.title_on_size > 0) write_without_waiting(fd, kTitleOff, sizeof kTitleOff - 1);
}

// Async-signal-safe: attributes off, main screen back, the user's settings back at once
// (TCSANOW: nothing waits for the output to drain).
void leave_raw_mode() {
    if (g_state.screen_only) {
        g_state.screen_only = 0;
        write_leave_screen(g_state.output_fd);
        return;
    }
    if (!g_state.raw_active) return;
    g_state.raw_active = 0;
    tcsetattr(g_state.input_fd, TCSANOW, &g_state.saved);
    write_leave_screen(g_state.output_fd);
}

// Async-signal-safe.
bool enter_raw_mode() {
    if (tcsetattr(g_state.input_fd, TCSANOW, &g_state.raw) != 0) return false;
    g_state.raw_active = 1;
    write_enter_screen(g_state.output_fd);
    return true;
}

void wake_main_loop() {
    if (g_state.wake_write < 0) return;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_state.wake_write, &byte, 1);
}

void set_default_action(int signal_number) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

void unblock(int signal_number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// SIGINT, SIGTERM, SIGHUP and SIGQUIT (Ctrl+\, which ISIG leaves on): terminal restored,
// then the signal's own default action, so the exit status shows the signal.
void on_fatal_signal(int signal_number) {
    leave_raw_mode();
    set_default_action(signal_number);
    raise(signal_number);
    unblock(signal_number);
}

// Async-signal-safe. Only the foreground process may take the terminal: after "bg" the
// shell keeps it, and the program takes it back once "fg" continues it.
void resume_raw_mode() {
    if (!g_state.active || tcgetpgrp(g_state.input_fd) != getpgrp()) return;
    if (!g_state.raw_active && !enter_raw_mode()) return;
    g_state.resumed = 1;
    wake_main_loop();
}

// Ctrl+Z: the shell gets its terminal back while the process is stopped.
void on_stop_signal(int signal_number) {
    int saved_errno = errno;
    leave_raw_mode();
    set_default_action(signal_number);
    raise(signal_number);
    unblock(signal_number);  // the process stops here until SIGCONT
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigfillset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
    // An orphaned process group does not stop at all: raw mode comes back at once.
    resume_raw_mode();
    errno = saved_errno;
}

void on_continue_signal(int) {
    int saved_errno = errno;
    resume_raw_mode();
    errno = saved_errno;
}

void on_window_change(int) {
    int saved_errno = errno;
    g_state.resized = 1;
    wake_main_loop();
    errno = saved_errno;
}

// Blocks the handled signals for the life of the object.
class SignalBlock {
public:
    SignalBlock() {
        const sigset_t set = handled_signal_set();
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~SignalBlock() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;
    SignalBlock(SignalBlock&&) = delete;
    SignalBlock& operator=(SignalBlock&&) = delete;

private:
    sigset_t previous_;
};

// The handler of each role, and how a system call it interrupts goes on.
struct sigaction action_for(SignalRole role) {
    struct sigaction action {};
    sigfillset(&action.sa_mask);
    switch (role) {
        case SignalRole::fatal:
            action.sa_handler = on_fatal_signal;
            break;
        case SignalRole::stop:
            action.sa_handler = on_stop_signal;
            action.sa_flags = SA_RESTART;
            break;
        case SignalRole::resume:
            action.sa_handler = on_continue_signal;
            action.sa_flags = SA_RESTART;
            break;
        case SignalRole::window_change:
            action.sa_handler = on_window_change;
            action.sa_flags = SA_RESTART;
            break;
        case SignalRole::ignored:
            action.sa_handler = SIG_IGN;
            break;
    }
    return action;
}

void open_wake_pipe() {
    int wake[2];
    if (g_state.wake_read < 0 && pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_state.wake_read = wake[0];
        g_state.wake_write = wake[1];
    }
}

void close_wake_pipe() {
    if (g_state.wake_read < 0) return;
    ::close(g_state.wake_read);
    ::close(g_state.wake_write);
    g_state.wake_read = -1;
    g_state.wake_write = -1;
}

}  // namespace

termios raw_mode_settings(const termios& user) {
    termios raw = user;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN);
    raw.c_lflag |= ISIG;
    // Eight bits a character, none stripped or parity-checked: UTF-8 accents arrive whole.
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | IXON | ISTRIP | INPCK);
    raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS8;
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
#ifdef VDSUSP
    raw.c_cc[VDSUSP] = _POSIX_VDISABLE;  // BSD, macOS: Ctrl+Y would suspend
#endif
    return raw;
}

PosixTerminal::PosixTerminal(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd) {}

PosixTerminal::~PosixTerminal() {
    stop();
}

namespace {

// Job control is the keyboard's: keys piped in leave Ctrl+Z to the shell, and the handlers
// of SIGTSTP and SIGCONT are left as they are.
bool replaced_for(const HandledSignal& handled, bool input_is_terminal) {
    const bool job_control = handled.role == SignalRole::stop || handled.role == SignalRole::resume;
    return input_is_terminal || !job_control;
}

}  // namespace

// Called with the handled signals blocked: none is delivered between the two calls that
// put an ignored signal back, and setting SIG_IGN again discards one that came meanwhile.
void PosixTerminal::install_handlers() {
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        const HandledSignal& handled = kHandledSignals[i];
        if (!replaced_for(handled, input_is_terminal_)) continue;
        // One call sets the handler and gives the action it replaces.
        const struct sigaction action = action_for(handled.role);
        sigaction(handled.number, &action, &previous_actions_[i]);
        // A signal ignored by whoever started us (nohup) stays ignored.
        const bool ignored = previous_actions_[i].sa_handler == SIG_IGN;
        const bool always =
            handled.role == SignalRole::resume || handled.role == SignalRole::window_change;
        if (ignored && !always) sigaction(handled.number, &previous_actions_[i], nullptr);
    }
    handlers_installed_ = true;
}

void PosixTerminal::restore_handlers() {
    if (!handlers_installed_) return;
    for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
        if (!replaced_for(kHandledSignals[i], input_is_terminal_)) continue;
        sigaction(kHandledSignals[i].number, &previous_actions_[i], nullptr);
    }
    handlers_installed_ = false;
}

bool PosixTerminal::start() {
    if (started_) return true;
    if (!take_terminal() || wait(-1) != WaitOutcome::started) {
        stop();
        return false;
    }
    window_.end_start();
    return true;
}

bool PosixTerminal::take_terminal() {
    output_is_terminal_ = isatty(output_fd_) == 1;
    SignalBlock block;
    g_state.input_fd = input_fd_;
    g_state.output_fd = output_fd_;
    open_wake_pipe();
    save_user_settings();
    g_state.resumed = 0;
    g_state.resized = 0;
    install_handlers();
    started_ = true;
    g_state.active = 1;
    window_.begin_start();
    return enter_screen();
}

// The user's settings are saved once, at the first start, and restored on every exit.
// Reading them tells whether input is a terminal, as isatty would, with the same call.
void PosixTerminal::save_user_settings() {
    if (g_state.have_saved) {
        input_is_terminal_ = isatty(input_fd_) == 1;
    } else {
        g_state.have_saved = tcgetattr(input_fd_, &g_state.saved) == 0;
        input_is_terminal_ = g_state.have_saved;
    }
    if (input_is_terminal_) g_state.raw = raw_mode_settings(g_state.saved);
}

bool PosixTerminal::enter_screen() {
    if (input_is_terminal_) return enter_raw_mode();
    if (output_is_terminal_) {
        // The terminal's settings stay as they are, but the user's screen is kept aside
        // and comes back, in normal video, however the program ends.
        g_state.screen_only = 1;
        write_enter_screen(output_fd_);
    }
    return true;
}

void PosixTerminal::set_title(const std::string& title) {
    std::string sequence = "\x1b[22;0t\x1b]2;";
    for (const char c : title.substr(0, sizeof g_state.title_on - 32)) {
        const auto byte = static_cast<unsigned char>(c);
        sequence.push_back(byte < 0x20 || byte == 0x7F ? '?' : c);
    }
    sequence += "\x1b\\";  // ST rather than BEL: no bell on a terminal that ignores OSC
    std::copy(sequence.begin(), sequence.end(), g_state.title_on);
    g_state.title_on_size = sequence.size();
}

void PosixTerminal::stop() {
    if (!started_) return;
    SignalBlock block;
    g_state.active = 0;
    leave_raw_mode();
    restore_handlers();
    close_wake_pipe();
    started_ = false;
}

std::optional<WindowSize> PosixTerminal::window_size() const {
    int fd = output_is_terminal_ ? output_fd_ : input_is_terminal_ ? input_fd_ : -1;
    winsize size{};
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0) return std::nullopt;
    // A pseudo-terminal nobody has sized says 0 x 0: take it as large enough.
    if (size.ws_col == 0 || size.ws_row == 0) return std::nullopt;
    return WindowSize{size.ws_col, size.ws_row};
}

// At start only a window the output draws in is waited for.
void PosixTerminal::update_phase() {
    window_.update(output_is_terminal_ || !window_.starting() ? window_size() : std::nullopt);
}

void PosixTerminal::collect_signals() {
    bool measure = window_.starting();
    if (g_state.resumed) {
        g_state.resumed = 0;
        // A fresh alternate screen, and the window may have changed while the process was
        // stopped.
        window_.screen_replaced();
        measure = true;
    }
    if (g_state.resized) {
        g_state.resized = 0;
        measure = true;
    }
    if (measure) update_phase();
}

PosixTerminal::Wait PosixTerminal::wait_for_input(int timeout_ms, bool watch_input) {
    // poll skips a negative descriptor: a signal alone then ends the wait.
    pollfd fds[2] = {{watch_input ? input_fd_ : -1, POLLIN, 0}, {g_state.wake_read, POLLIN, 0}};
    nfds_t count = g_state.wake_read >= 0 ? 2 : 1;
    int ready = ::poll(fds, count, timeout_ms);
    if (ready < 0) return errno == EINTR || errno == EAGAIN ? Wait::signal : Wait::failed;
    if (ready == 0) return Wait::timeout;
    if (count == 2 && (fds[1].revents & POLLIN) != 0) {
        char drain[64];
        while (::read(g_state.wake_read, drain, sizeof drain) > 0) {
        }
        return Wait::signal;
    }
    if ((fds[0].revents & POLLNVAL) != 0) return Wait::failed;
    // POLLHUP and POLLERR are read too: the read then says what happened.
    return Wait::input;
}

// The terminal's one wait, until input can be read (running), the deadline passes
// (negative: none), the screen must be drawn again, the window is large enough at
// start, the user leaves at start (Esc) or the terminal fails. Keys typed into a window
// too small are dropped with a beep: the user cannot see what they would act on.
WaitOutcome PosixTerminal::wait(std::int64_t deadline) {
    const bool starting = window_.starting();
    for (;;) {
        collect_signals();
        const WaitTurn turn =
            begin_wait_turn(window_, blind_keys_, starting, deadline, now_ms(),
                            [&] { return window_.size_message_update(window_size()); });
        if (turn.ended) return *turn.ended;
        if (!write_to_terminal(turn.output.data(), turn.output.size())) return WaitOutcome::failed;
        int timeout = -1;
        if (turn.until) {
            timeout = static_cast<int>(std::max<std::int64_t>(0, *turn.until - now_ms()));
        }
        // Only a keyboard is read while nothing is drawn: piped keys are meant for the
        // program once it draws again.
        const bool watch_input = window_.running() || input_is_terminal_;
        switch (wait_for_input(timeout, watch_input)) {
            case Wait::signal:
                continue;
            case Wait::timeout:
                if (deadline >= 0 && now_ms() >= deadline) return WaitOutcome::timeout;
                continue;
            case Wait::failed:
                return WaitOutcome::failed;
            case Wait::input:
                break;
        }
        if (window_.running()) return WaitOutcome::input;
        if (!read_blind_keys()) return starting ? WaitOutcome::left : WaitOutcome::failed;
    }
}

// Reads what the keyboard sent while the window is too small; false when the input is gone.
bool PosixTerminal::read_blind_keys() {
    std::uint8_t buffer[256];
    ssize_t n = ::read(input_fd_, buffer, sizeof buffer);
    if (n > 0) {
        blind_keys_.push(buffer, static_cast<std::size_t>(n), now_ms());
        return true;
    }
    return n < 0 && (errno == EINTR || errno == EAGAIN);
}

ReadResult PosixTerminal::read(std::uint8_t* buffer, std::size_t capacity, int timeout_ms) {
    const std::int64_t deadline = timeout_ms >= 0 ? now_ms() + timeout_ms : -1;
    for (;;) {
        if (const auto ended = read_result_of(wait(deadline))) return *ended;
        ssize_t n = ::read(input_fd_, buffer, capacity);
        if (n > 0) return {ReadStatus::data, static_cast<std::size_t>(n)};
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // End of input, or the terminal is gone (EIO after a hang-up).
        return {ReadStatus::closed, 0};
    }
}

bool PosixTerminal::write(const char* data, std::size_t size) {
    collect_signals();
    // Drawn into a window too small, the screen would scroll and every later field would
    // land on the wrong row: nothing is drawn, the console's mirror repaints it later.
    if (window_.too_small()) return show_size_message();
    return write_to_terminal(data, size);
}

bool PosixTerminal::write_to_terminal(const char* data, std::size_t size) {
    return write_whole(size, [&](std::size_t done) {
        ssize_t n = ::write(output_fd_, data + done, size - done);
        // A non-blocking descriptor that is full: wait for room rather than drop the frame.
        while (n < 0 && errno == EAGAIN) {
            pollfd p{output_fd_, POLLOUT, 0};
            ::poll(&p, 1, -1);
            n = ::write(output_fd_, data + done, size - done);
        }
        return n;
    });
}

TerminalEvents PosixTerminal::take_events() {
    collect_signals();
    TerminalEvents events;
    events.repaint = window_.take_repaint();
    return events;
}

std::int64_t PosixTerminal::now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The size message, written again whenever the size it names changes; false when the
// terminal is gone.
bool PosixTerminal::show_size_message() {
    const std::string message = window_.size_message_update(window_size());
    return write_to_terminal(message.data(), message.size());
}

}  // namespace orbiconf::platform
