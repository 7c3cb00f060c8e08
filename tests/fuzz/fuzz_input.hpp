#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orbiconf::fuzzing {

// A fuzz input cut into a file and the keys typed on the screens that show it: the first
// byte gives the number of key bytes, taken from the end; the rest is the file.
struct FileAndKeys {
    std::vector<std::uint8_t> file;
    std::string keys;
};

inline FileAndKeys split_file_and_keys(const std::uint8_t* data, std::size_t size) {
    FileAndKeys input;
    if (size == 0) return input;
    const std::size_t rest = size - 1;
    const std::size_t key_count = data[0] <= rest ? data[0] : rest;
    input.file.assign(data + 1, data + 1 + (rest - key_count));
    input.keys.assign(reinterpret_cast<const char*>(data + 1 + (rest - key_count)), key_count);
    return input;
}

}  // namespace orbiconf::fuzzing
