#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/file_calls.hpp"

namespace orbiconf::platform {
namespace {

// Makes each missing directory of an absolute path, mode 0700; true when it is then a
// directory.
bool make_directories(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (slash == std::string::npos) break;
    }
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::optional<std::string> system_state_directory() {
    // A relative $XDG_STATE_HOME is to be ignored, as the base directory rules say.
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state != nullptr && state[0] == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] != '/') return std::nullopt;
        base = std::string(home) + "/.local/state";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    const std::string directory = base + "/orbiconf";
    struct stat info;
    const bool there = ::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if ((!there && !make_directories(directory)) || ::access(directory.c_str(), W_OK | X_OK) != 0) {
        return std::nullopt;
    }
    return directory;
}

}  // namespace orbiconf::platform
