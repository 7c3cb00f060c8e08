// Ctrl+C turned off as a parent turns it off for its children (start /b, some IDE
// consoles: the flag is inherited), then the program's break handler installed and Ctrl+C
// pressed on the console: ends with the break status (130) when the handler turned Ctrl+C
// back on, 0 when Ctrl+C went unheard. Run on a console.
#include <windows.h>

#include "platform/windows/break.hpp"

int main() {
    SetConsoleCtrlHandler(nullptr, TRUE);
    orbiconf::platform::install_break_handler(nullptr);
    if (GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0) == 0) return 2;
    Sleep(5000);
    return 0;
}
