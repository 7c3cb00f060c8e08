/*
 * Builds command-line text only and starts nothing: the image, driver and mountpoint pass through
 * json_string before being joined into JSON objects, so a quote or backslash in a path cannot end
 * its string early.
 */
#include <cstdio>

#include "platform/qemu_export.hpp"

namespace orbiconf::platform {

std::string json_string(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        // Plain char may be signed: without the cast, byte 0xE9 would compare as -23, below 0x20,
        // and be escaped as a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::vector<std::string> qemu_export_arguments(const std::string& image, const std::string& driver,
                                               bool read_only, const std::string& mountpoint,
                                               const std::string& pid_file) {
    // Both words come from read_only, so the node and its export always agree; they are joined
    // unquoted, as JSON booleans.
    const char* const writable = read_only ? "false" : "true";
    const char* const locked_read_only = read_only ? "true" : "false";
    // The export finds the disk by node-name, so both objects must carry the same one. pid_file is
    // an argument of its own, hence not JSON-escaped.
    return {
        "--blockdev",
        "{\"driver\":" + json_string(driver) +
            ",\"node-name\":\"disque\",\"read-only\":" + locked_read_only +
            ",\"file\":{\"driver\":\"file\",\"filename\":" + json_string(image) + "}}",
        "--export",
        "{\"type\":\"fuse\",\"id\":\"orbiconf\",\"node-name\":\"disque\",\"mountpoint\":" +
            json_string(mountpoint) + ",\"writable\":" + writable +
            ",\"growable\":false,\"allow-other\":\"off\"}",
        "--pidfile",
        pid_file,
    };
}

}  // namespace orbiconf::platform
