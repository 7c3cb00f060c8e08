#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "platform/blind_keys.hpp"
#include "platform/key_decoder.hpp"
#include "platform/system.hpp"
#include "platform/terminal_wait.hpp"
#include "platform/window_phase.hpp"
#include "platform/windows/pipe_reader.hpp"

namespace orbiconf::platform {

// The Windows console: virtual terminal processing (the same escape sequences as on Linux),
// the alternate screen, UTF-8 output, keys from the console's key events, the window's size.
// Standard input not a console (a pipe, a file): bytes are read as they come, through the
// same decoder as on Linux. Make only one of these per process.
class WindowsTerminal final : public SystemTerminal {
public:
    WindowsTerminal();
    ~WindowsTerminal() override;
    WindowsTerminal(const WindowsTerminal&) = delete;
    WindowsTerminal& operator=(const WindowsTerminal&) = delete;
    WindowsTerminal(WindowsTerminal&&) = delete;
    WindowsTerminal& operator=(WindowsTerminal&&) = delete;

    bool start() override;
    void stop() override;
    // The console's title (SetConsoleTitleW) while the program runs; the one it had comes
    // back with the console's modes.
    void set_title(const std::string& title) override;
    ReadResult read(std::uint8_t* buffer, std::size_t capacity, int timeout_ms) override;
    bool write(const char* data, std::size_t size) override;
    TerminalEvents take_events() override;
    std::int64_t now_ms() override;

private:
    WaitOutcome wait(std::int64_t deadline);
    // Waits at most timeout_ms for input; true when there is some.
    bool wait_for_input(int timeout_ms, bool& failed);
    // Turns the console's pending records into bytes in keys_; false when reading failed.
    bool take_console_records();
    [[nodiscard]] std::optional<WindowSize> window_size() const;
    void update_phase();
    [[nodiscard]] bool show_size_message();

    // Standard input's calls, for the pipe reader.
    struct InputCalls final : PipeCalls {
        bool peek(DWORD& available) override;
        bool read(std::uint8_t* buffer, DWORD size, DWORD& count) override;
        void sleep(DWORD ms) override;
        std::int64_t now_ms() override;
        HANDLE handle = INVALID_HANDLE_VALUE;
    };

    HANDLE input_;
    HANDLE output_;
    bool input_is_console_ = false;
    bool output_is_console_ = false;
    bool started_ = false;
    WindowPhase window_;
    InputCalls input_calls_;
    std::wstring title_;                     // empty: the console's title is left alone
    std::optional<PipeReader> pipe_reader_;  // standard input when it is no console
    std::string keys_;                       // bytes made of key events, not yet read
    BlindKeys blind_keys_;                   // keys typed while the window is too small
};

}  // namespace orbiconf::platform
