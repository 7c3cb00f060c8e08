// Transcoding tables written byte by byte, and read back up to their end byte.
#pragma once

#include <cstdint>
#include <vector>

#include "printers/printer_config.hpp"

namespace orbiconf::testing {

// An entry: code, count, output bytes.
inline std::vector<std::uint8_t> entry(std::uint8_t code, const std::vector<std::uint8_t>& output) {
    std::vector<std::uint8_t> out{code, static_cast<std::uint8_t>(output.size())};
    out.insert(out.end(), output.begin(), output.end());
    return out;
}

inline std::vector<std::uint8_t> join(const std::vector<std::vector<std::uint8_t>>& parts) {
    std::vector<std::uint8_t> out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// The working table up to its end byte (the whole buffer when it has none).
inline std::vector<std::uint8_t> up_to_end(const printers::TranscodingTable& table) {
    std::vector<std::uint8_t> out;
    for (std::uint8_t byte : table.bytes) {
        out.push_back(byte);
        if (byte == 0xFF) break;
    }
    return out;
}

}  // namespace orbiconf::testing
