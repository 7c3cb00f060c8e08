#include "platform/windows/break.hpp"

#include <windows.h>

#include <atomic>

namespace orbiconf::platform {
namespace {

std::atomic<void (*)()> g_restore{nullptr};
std::atomic<int> g_holds{0};
std::atomic<int> g_pending_status{0};

[[noreturn]] void end_program(int status) {
    if (auto restore = g_restore.load()) restore();
    ExitProcess(static_cast<UINT>(status));
}

BOOL WINAPI on_console_event(DWORD event) {
    int status = 0;
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            status = kBreakExitStatus;
            break;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            status = kHangupExitStatus;
            break;
        default:
            return FALSE;
    }
    int none = 0;
    g_pending_status.compare_exchange_strong(none, status);
    if (g_holds.load() == 0) end_program(g_pending_status.load());
    // A save is under way: the thread that releases the hold ends the program. Windows
    // ends a closed console's process some seconds after this returns; a save takes less.
    for (;;) Sleep(INFINITE);
}

}  // namespace

void install_break_handler(void (*restore)()) {
    g_restore = restore;
    // A parent may have turned Ctrl+C off for its children (start /b, some IDEs), which
    // they inherit: back on, as the Linux build sets ISIG.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(on_console_event, TRUE);
}

void remove_break_handler() {
    SetConsoleCtrlHandler(on_console_event, FALSE);
    g_restore = nullptr;
}

void hold_break() {
    ++g_holds;
}

void release_break() {
    if (--g_holds == 0 && g_pending_status.load() != 0) end_program(g_pending_status.load());
}

}  // namespace orbiconf::platform
