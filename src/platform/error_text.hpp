#pragma once

#include <string>

namespace orbiconf::platform {

// The reason of a failed system call in French, in UTF-8: the C library speaks the
// language of the locale, which a server's is seldom. An error without a French text of
// its own is named by its number.
std::string french_error_text(int error);

}  // namespace orbiconf::platform
