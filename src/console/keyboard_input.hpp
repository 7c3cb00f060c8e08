#pragma once

#include "console/input_closed.hpp"
#include "console/screen_output.hpp"
#include "platform/key_decoder.hpp"
#include "platform/terminal_io.hpp"

namespace orbiconf::console {

struct HelpText;

// The keyboard of the system: terminal bytes decoded into MS-DOS keys, with Ctrl+L and a
// resume answered by a repaint of the screen, and the help that F1 shows at the key read.
class KeyboardInput {
public:
    KeyboardInput(platform::TerminalIo& terminal, ScreenOutput& screen);

    // Next key from the keyboard as MS-DOS gives it. Sends the pending output first.
    // Throws InputClosed at end of input.
    platform::DosKey read_dos_key();

    // The help that F1 shows at the key being read; null when none is set.
    const HelpText* help() const { return help_; }
    void set_help(const HelpText* help) { help_ = help; }

private:
    void repaint_now();

    platform::TerminalIo& terminal_;
    ScreenOutput& screen_;
    platform::KeyDecoder decoder_;
    const HelpText* help_ = nullptr;
};

}  // namespace orbiconf::console
