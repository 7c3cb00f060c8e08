/*
 * Runs the console as a terminal: start saves its state, switches modes and enters the screen, and
 * stop or the break handler puts everything back through g_saved. Reading goes through wait, which
 * loops until there is input, the deadline passes or something fails, and which holds keys back
 * while the window is too small. Console key events become bytes in keys_, which read hands out;
 * other input goes to the pipe reader. Writing, reading and taking events each look at the
 * window's size first.
 */
#include "platform/windows/terminal.hpp"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <optional>

#include "platform/screen_sequences.hpp"
#include "platform/windows/break.hpp"
#include "platform/windows/key_events.hpp"
#include "platform/windows/write.hpp"

namespace orbiconf::platform {
namespace {

// How often the window's size is looked at while it is too small: a console whose input is
// not read (or is a pipe) reports no size change.
constexpr int kSizePollMs = 200;

// What the console looked like before the program took it, for every way out, the break
// handler's thread included.
struct SavedConsole {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    DWORD input_mode = 0;
    DWORD output_mode = 0;
    UINT input_code_page = 0;
    UINT output_code_page = 0;
    // Each flag says that the mode and code page saved beside it are to be put back;
    // restore_console clears it once done.
    bool have_input_mode = false;
    bool have_output_mode = false;
    // Atomic, as the break handler's thread and the main thread may both restore: the exchange
    // lets one of them alone leave the screen.
    std::atomic<bool> screen_entered{false};
    // The console's own title, put back at exit.
    wchar_t title[1024] = {};
    std::atomic<bool> have_title{false};
};

SavedConsole g_saved;

// Attributes off, main screen back, the modes and code pages as they were.
void restore_console() {
    // The screen is left before the output mode goes back, since the sequence needs virtual
    // terminal processing to be obeyed.
    if (g_saved.screen_entered.exchange(false)) {
        write_all(g_saved.output, kLeaveScreen, sizeof kLeaveScreen - 1);
    }
    if (g_saved.have_title.exchange(false)) SetConsoleTitleW(g_saved.title);
    if (g_saved.have_output_mode) {
        SetConsoleMode(g_saved.output, g_saved.output_mode);
        SetConsoleOutputCP(g_saved.output_code_page);
        g_saved.have_output_mode = false;
    }
    if (g_saved.have_input_mode) {
        SetConsoleMode(g_saved.input, g_saved.input_mode);
        SetConsoleCP(g_saved.input_code_page);
        g_saved.have_input_mode = false;
    }
}

}  // namespace

bool WindowsTerminal::InputCalls::peek(DWORD& available) {
    // With no buffer, the call only counts the waiting bytes and removes none.
    return PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr) != 0;
}

bool WindowsTerminal::InputCalls::read(std::uint8_t* buffer, DWORD size, DWORD& count) {
    return ReadFile(handle, buffer, size, &count, nullptr) != 0;
}

void WindowsTerminal::InputCalls::sleep(DWORD ms) {
    Sleep(ms);
}

std::int64_t WindowsTerminal::InputCalls::now_ms() {
    // The same clock as WindowsTerminal::now_ms, because read computes its deadline with that one
    // and the pipe reader compares it with this one.
    return static_cast<std::int64_t>(GetTickCount64());
}

WindowsTerminal::WindowsTerminal()
    : input_(GetStdHandle(STD_INPUT_HANDLE)), output_(GetStdHandle(STD_OUTPUT_HANDLE)) {
    input_calls_.handle = input_;
}

WindowsTerminal::~WindowsTerminal() {
    stop();
}

bool WindowsTerminal::start() {
    if (started_) return true;
    DWORD mode = 0;
    // GetConsoleMode fails on anything but a console, which makes it the test as well as the way
    // to save the mode.
    input_is_console_ = GetConsoleMode(input_, &mode) != 0;
    if (input_is_console_) {
        g_saved.input_mode = mode;
    } else {
        // Only a pipe can be peeked at; a file is read directly.
        pipe_reader_.emplace(input_calls_, GetFileType(input_) == FILE_TYPE_PIPE);
    }
    output_is_console_ = GetConsoleMode(output_, &mode) != 0;
    if (output_is_console_) g_saved.output_mode = mode;
    g_saved.input = input_;
    g_saved.output = output_;
    // Set before anything changes, because stop does nothing without it and each failure below
    // relies on stop to undo the steps already taken. The break handler likewise goes in before
    // the first change of mode.
    started_ = true;
    install_break_handler(restore_console);
    if (output_is_console_) {
        g_saved.output_code_page = GetConsoleOutputCP();
        // Raised before the modes change, so that a failure halfway, mode set but code page
        // refused, is undone too.
        g_saved.have_output_mode = true;
        // LF moves down only: the program writes its own CR, as with OPOST off.
        const DWORD output_mode = g_saved.output_mode | ENABLE_PROCESSED_OUTPUT |
                                  ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
        if (SetConsoleMode(output_, output_mode) == 0 || SetConsoleOutputCP(CP_UTF8) == 0) {
            stop();
            return false;
        }
    }
    if (input_is_console_) {
        g_saved.input_code_page = GetConsoleCP();
        g_saved.have_input_mode = true;
        // Key events one by one, no echo, no line editing; Ctrl+C stays the break key.
        if (SetConsoleMode(input_, ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT |
                                       (g_saved.input_mode & ENABLE_EXTENDED_FLAGS)) == 0) {
            stop();
            return false;
        }
    }
    // The title changes only if the old one could be saved; otherwise there would be nothing to
    // put back.
    if (output_is_console_ && !title_.empty() &&
        GetConsoleTitleW(g_saved.title, static_cast<DWORD>(std::size(g_saved.title))) > 0) {
        g_saved.have_title = true;
        SetConsoleTitleW(title_.c_str());
    }
    if (input_is_console_ || output_is_console_) {
        // Set before the write, so that a sequence written in part is still followed by the one
        // that leaves the screen.
        g_saved.screen_entered = true;
        if (!write_all(output_, kEnterScreen, sizeof kEnterScreen - 1)) {
            stop();
            return false;
        }
    }
    window_.begin_start();
    // With no deadline, this lasts until the window lets the program start, the user leaves or a
    // call fails.
    if (wait(-1) != WaitOutcome::started) {
        stop();
        return false;
    }
    window_.end_start();
    return true;
}

// Only stores the title, which start applies: a call made after start does not change the title
// shown. Control characters become '?', while bytes from 0x80 up pass, being parts of UTF-8
// characters.
void WindowsTerminal::set_title(const std::string& title) {
    std::string shown = title;
    for (char& c : shown) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    // Measures first, converts after. An empty title measures 0 and leaves title_ as it was.
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()), nullptr, 0);
    if (size <= 0) return;
    title_.assign(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, shown.data(), static_cast<int>(shown.size()), title_.data(),
                        size);
}

void WindowsTerminal::stop() {
    if (!started_) return;
    // Restored while the handler is still installed, so that a break in the middle still finds it.
    restore_console();
    remove_break_handler();
    started_ = false;
}

std::optional<WindowSize> WindowsTerminal::window_size() const {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!output_is_console_ || GetConsoleScreenBufferInfo(output_, &info) == 0) return std::nullopt;
    // The window's edges are inclusive: columns 0 to 79 make 79 - 0 + 1 = 80.
    const WindowSize size{info.srWindow.Right - info.srWindow.Left + 1,
                          info.srWindow.Bottom - info.srWindow.Top + 1};
    if (size.columns <= 0 || size.rows <= 0) return std::nullopt;
    return size;
}

void WindowsTerminal::update_phase() {
    window_.update(window_size());
}

// Takes up to 64 records; the rest stay queued for the next call. It would block on an empty
// queue, so wait_for_input calls it only once the handle is signalled. Events other than keys and
// size changes are dropped.
bool WindowsTerminal::take_console_records() {
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (ReadConsoleInputW(input_, records, 64, &count) == 0) return false;
    for (DWORD i = 0; i < count; ++i) {
        if (records[i].EventType == KEY_EVENT) {
            keys_ += key_event_bytes(records[i].Event.KeyEvent);
        } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
            update_phase();
        }
    }
    return true;
}

// False with failed unset means the time ran out or the records gave no bytes, as a key release
// does; wait then goes round again with a fresh timeout.
bool WindowsTerminal::wait_for_input(int timeout_ms, bool& failed) {
    failed = false;
    if (!keys_.empty()) return true;
    const DWORD wait_ms = timeout_ms < 0 ? INFINITE : static_cast<DWORD>(timeout_ms);
    const DWORD woke = WaitForSingleObject(input_, wait_ms);
    if (woke == WAIT_TIMEOUT) return false;
    if (woke != WAIT_OBJECT_0 || !take_console_records()) {
        failed = true;
        return false;
    }
    return !keys_.empty();
}

// As on Linux: the terminal's one wait over its phases. Keys typed into a window too small
// are dropped with a beep (at start Esc leaves instead); piped keys stay unread for the
// program until it draws again.
WaitOutcome WindowsTerminal::wait(std::int64_t deadline) {
    // Kept from before the loop, so that a failure during start is reported as leaving even if the
    // phase has moved on.
    const bool starting = window_.starting();
    for (;;) {
        update_phase();
        const WaitTurn turn =
            begin_wait_turn(window_, blind_keys_, starting, deadline, now_ms(),
                            [&] { return window_.size_message_update(window_size()); });
        if (turn.ended) return *turn.ended;
        if (!write_all(output_, turn.output.data(), turn.output.size())) return WaitOutcome::failed;
        int timeout = -1;
        if (turn.until) {
            // Never below 0 when the moment has passed: a negative timeout would mean waiting
            // without limit.
            timeout = static_cast<int>(std::max<std::int64_t>(0, *turn.until - now_ms()));
        }
        if (!window_.running()) {
            // No limit (-1) or 5000 becomes 200, while 50 stays 50.
            if (timeout < 0 || timeout > kSizePollMs) timeout = kSizePollMs;
            if (!input_is_console_) {
                Sleep(static_cast<DWORD>(timeout));
                if (deadline >= 0 && now_ms() >= deadline) return WaitOutcome::timeout;
                continue;
            }
            bool failed = false;
            if (wait_for_input(timeout, failed)) {
                blind_keys_.push(reinterpret_cast<const std::uint8_t*>(keys_.data()), keys_.size(),
                                 now_ms());
                keys_.clear();
            }
            if (failed) return starting ? WaitOutcome::left : WaitOutcome::failed;
            if (deadline >= 0 && now_ms() >= deadline) return WaitOutcome::timeout;
            continue;
        }
        // No waiting here: the pipe reader does it in read, with the same deadline.
        if (!input_is_console_) return WaitOutcome::input;
        bool failed = false;
        if (wait_for_input(timeout, failed)) return WaitOutcome::input;
        if (failed) return WaitOutcome::failed;
        if (deadline >= 0 && now_ms() >= deadline) return WaitOutcome::timeout;
    }
}

ReadResult WindowsTerminal::read(std::uint8_t* buffer, std::size_t capacity, int timeout_ms) {
    // An absolute time, so that the turns of wait and the pipe reader share one limit instead of
    // each starting it anew.
    const std::int64_t deadline = timeout_ms >= 0 ? now_ms() + timeout_ms : -1;
    if (const auto ended = read_result_of(wait(deadline))) return *ended;
    if (!input_is_console_) return pipe_reader_->read(buffer, capacity, deadline);
    // What does not fit stays in keys_ for the next read, which finds it without waiting: 3 bytes
    // read with a capacity of 2 leave 1.
    const std::size_t count = std::min(capacity, keys_.size());
    std::copy_n(keys_.begin(), count, buffer);
    keys_.erase(0, count);
    return {ReadStatus::data, count};
}

bool WindowsTerminal::write(const char* data, std::size_t size) {
    update_phase();
    // Drawn into a window too small, the screen would scroll: nothing is drawn, the
    // console's mirror repaints it later.
    if (window_.too_small()) return show_size_message();
    return write_all(output_, data, size);
}

TerminalEvents WindowsTerminal::take_events() {
    update_phase();
    TerminalEvents events;
    events.repaint = window_.take_repaint();
    return events;
}

std::int64_t WindowsTerminal::now_ms() {
    return static_cast<std::int64_t>(GetTickCount64());
}

bool WindowsTerminal::show_size_message() {
    const std::string message = window_.size_message_update(window_size());
    return write_all(output_, message.data(), message.size());
}

}  // namespace orbiconf::platform
