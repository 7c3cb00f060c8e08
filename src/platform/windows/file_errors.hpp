#pragma once

#include <windows.h>

namespace orbiconf::platform {

// The call a Windows error comes from. Windows answers "not supported" alike to a lock, a
// rename and a link, and each means something else to the caller: no lock to take, or a
// way of saving the file system refuses.
enum class WindowsCall { lock, other };

// The errno of the POSIX call for a Windows error of that call; EIO for the unknown ones.
int errno_for(DWORD error, WindowsCall call = WindowsCall::other);

}  // namespace orbiconf::platform
