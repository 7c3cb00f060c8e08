#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "files/file_format.hpp"
#include "network/network_state.hpp"
#include "services/context.hpp"
#include "services/open_or_create.hpp"

namespace orbiconf::network {

// A new network file: the reference "oc3.dat"'s header and its 16 records, read piece by
// piece, each whole (a short reference fails the copy).
services::CreationRecipe network_creation_recipe();

// The format of a network file: its header and signature records in and out.
struct NetworkCodec {
    using Model = NetworkState;

    // The 732 bytes at the start of the file: the header, then the 16 records; its length
    // and the bytes after them stay as they are.
    static constexpr files::FileRegion kRegion{0, kNetworkFileSize};

    // Reads the header and the 16 signature records (the drive types are the disk page's);
    // too short, with nothing changed, when fewer than 732 bytes are given.
    [[nodiscard]] static files::ParseResult parse(std::span<const std::uint8_t> bytes,
                                                  NetworkState& state);

    // The region's bytes for a configuration and its records.
    static std::vector<std::uint8_t> bytes(const NetworkState& state);
};

}  // namespace orbiconf::network
