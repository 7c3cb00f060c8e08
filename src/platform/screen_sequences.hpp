#pragma once

namespace orbiconf::platform {

// The alternate screen, entered at start; left in normal video however the program ends,
// so that the user's own screen comes back as it was.
inline constexpr char kEnterScreen[] = "\x1b[?1049h";
inline constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?1049l";

}  // namespace orbiconf::platform
