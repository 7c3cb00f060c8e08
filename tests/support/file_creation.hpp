#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/file_ops.hpp"
#include "files/safe_creation.hpp"

namespace orbiconf::testing {

// Creates name holding exactly size bytes through create_file_with; true when created.
inline bool create_file_holding(files::FileOps& files, const std::string& name,
                                const std::uint8_t* bytes, std::size_t size) {
    return files::create_file_with(files, name, [&](std::vector<std::uint8_t>& content) {
               content.assign(bytes, bytes + size);
               return true;
           }) == files::CreationOutcome::created;
}

}  // namespace orbiconf::testing
