#pragma once

#include <string>

#include "platform/error_text.hpp"

namespace orbiconf::app {

using platform::french_error_text;

// The line that says on standard error why standard output could not be written (a full
// disk, a closed pipe: EPIPE, to which each system maps its own closed-pipe error), ending
// in a line feed.
std::string standard_output_error_line(int error);

}  // namespace orbiconf::app
