#include "platform/window_phase.hpp"

#include "platform/size_message.hpp"

namespace orbiconf::platform {
namespace {

constexpr int kNeededColumns = 80;
constexpr int kNeededRows = 25;

constexpr char kClear[] = "\x1b[2J\x1b[H";

}  // namespace

void WindowPhase::begin_start() {
    phase_ = Phase::starting;
    shown_ = {};
}

void WindowPhase::update(std::optional<WindowSize> size) {
    if (!size) {
        if (phase_ == Phase::starting) phase_ = Phase::running;
        return;
    }
    const bool small = size->columns < kNeededColumns || size->rows < kNeededRows;
    if (!small) {
        // What was cut off while the window was too small is drawn again.
        if (phase_ == Phase::window_too_small) repaint_pending_ = true;
        phase_ = Phase::running;
        shown_ = {};
    } else if (phase_ == Phase::running) {
        phase_ = Phase::window_too_small;
    }
}

void WindowPhase::screen_replaced() {
    if (phase_ != Phase::starting) repaint_pending_ = true;
    shown_ = {};
}

bool WindowPhase::take_repaint() {
    const bool repaint = repaint_pending_;
    repaint_pending_ = false;
    return repaint;
}

// At start Esc leaves; once the program runs the keys are held for it, so the message does
// not offer to leave.
std::string WindowPhase::size_message_update(std::optional<WindowSize> size) {
    if (!size || (size->columns == shown_.columns && size->rows == shown_.rows)) return {};
    shown_ = *size;
    return kClear + size_message(size->columns, size->rows, kNeededColumns, kNeededRows,
                                 phase_ == Phase::starting);
}

}  // namespace orbiconf::platform
