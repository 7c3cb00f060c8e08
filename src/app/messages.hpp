#pragma once

namespace orbiconf::app {

// Writes a message on standard error, formatted as printf formats it, in one piece; on a
// Windows console as its characters. Paths in it are given as platform::path_text makes them.
void say_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace orbiconf::app
