/*
 * Copies a name into the fixed array, adding the zero byte strncpy may omit.
 */
#include "services/context.hpp"

#include <cstring>

namespace orbiconf::services {

void set_current_name(CurrentFile& file, const char* name) {
    std::strncpy(file.name.data(), name, file.name.size() - 1);
    file.name.back() = '\0';
}

}  // namespace orbiconf::services
