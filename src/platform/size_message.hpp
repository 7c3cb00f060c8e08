#pragma once

#include <string>

namespace orbiconf::platform {

// The message shown while the window is smaller than the screen the program draws, in
// UTF-8, wrapped at word boundaries for a window of that size: lines of at most columns
// characters, separated by CR LF (output processing is off), at most rows lines so that
// nothing scrolls. A word wider than the window is cut. esc_leaves adds that Esc leaves,
// which holds only before the program has started.
std::string size_message(int columns, int rows, int needed_columns, int needed_rows,
                         bool esc_leaves = true);

}  // namespace orbiconf::platform
