#pragma once

#include <optional>
#include <string>

namespace orbiconf::platform {

// A window's size in character cells.
struct WindowSize {
    int columns = 0;
    int rows = 0;
};

// Where the program stands with its window, whatever the system measures it with. Each
// terminal measures; this says what follows.
//
// States:
//   running           drawn as it comes (also the state of a window that cannot be
//                     measured). The first state.
//   starting          the window was too small at start: the size message stands, offers
//                     Esc, and keys typed are dropped.
//   window_too_small  the program runs but draws nothing (its mirror goes on): the size
//                     message stands in for the screen, and keys typed are dropped.
//
// Moves:
//   begin_start()                         any -> starting, no message on screen yet
//   update(large enough)                  starting -> running;
//                                         window_too_small -> running, repaint due
//   update(too small)                     running -> window_too_small; the others stay
//   update(nullopt: cannot be measured)   starting -> running; the others stay
//   screen_replaced() (process resumed)   state kept; the message must be written again,
//                                         and out of starting a repaint is due
//
// A repaint due is taken once (take_repaint) or dropped by end_start, whose first screen
// draws everything anyway. size_message_update writes the message again only when the size
// it names changes.
class WindowPhase {
public:
    // At start: no size known yet and no message on screen.
    void begin_start();
    // The start is over: the program's first screen clears the size message.
    void end_start() { repaint_pending_ = false; }

    // A new measurement; nullopt when the window cannot be measured (output not a
    // terminal, a pseudo-terminal nobody sized), which ends the start and otherwise leaves
    // the phase as it is.
    void update(std::optional<WindowSize> size);

    // A fresh screen (the process resumed): the size message must be written again, and
    // once started what the program drew is drawn again.
    void screen_replaced();

    [[nodiscard]] bool starting() const { return phase_ == Phase::starting; }
    [[nodiscard]] bool too_small() const { return phase_ == Phase::window_too_small; }
    [[nodiscard]] bool running() const { return phase_ == Phase::running; }

    [[nodiscard]] bool repaint_pending() const { return repaint_pending_; }
    // Whether the screen must be drawn again from the mirror; asked once.
    bool take_repaint();

    // What to write for the size message of a window measured now: the message on a clear
    // screen, or nothing when the one shown already names that size or the window cannot
    // be measured.
    std::string size_message_update(std::optional<WindowSize> size);

private:
    enum class Phase { starting, window_too_small, running };

    Phase phase_ = Phase::running;
    // The size the message last named; 0 x 0 when it is not on screen.
    WindowSize shown_{};
    bool repaint_pending_ = false;
};

}  // namespace orbiconf::platform
