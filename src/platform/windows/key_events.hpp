#pragma once

#include <windows.h>

#include <string>

namespace orbiconf::platform {

// The bytes a terminal sends for the key of a console key event, so that the one key
// decoder turns them into the keys of a PC keyboard: characters in UTF-8, the extended keys
// as the escape sequences of xterm. Key releases give nothing (but the release of Alt that
// ends an Alt+numpad code, which carries its character), and so do Shift, Ctrl and the
// other keys that type nothing. A key held down gives its bytes once per repeat.
std::string key_event_bytes(const KEY_EVENT_RECORD& key);

}  // namespace orbiconf::platform
