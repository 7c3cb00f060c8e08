#pragma once

namespace orbiconf::console {

// Thrown by the entries of a dialogue when Esc is typed: the dialogue that caught it puts
// back what it had changed and returns to the screen it came from.
struct DialogueLeft {};

}  // namespace orbiconf::console
