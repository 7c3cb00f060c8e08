#pragma once

#include <string>

namespace orbiconf::app {

// The reason of a failed system call in French, in UTF-8: the C library speaks the
// language of the locale, which a server's is seldom. An error without a French text of
// its own is named by its number.
std::string french_error_text(int error);

// The line that says on standard error why standard output could not be written (a full
// disk, a closed pipe: EPIPE, to which each system maps its own closed-pipe error), ending
// in a line feed.
std::string standard_output_error_line(int error);

}  // namespace orbiconf::app
