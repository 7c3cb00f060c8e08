#pragma once

#include <array>

#include "network/network_config.hpp"

namespace orbiconf::network {

// What the network editor keeps between its pages and from one run to the next.
struct NetworkState {
    NetworkConfig config;
    // The signature records; their count is config's signature_count.
    SignatureRecords signatures{};
    // The type of each MS-DOS drive A to J, as the disk page builds it from the disk map.
    std::array<DriveCode, kDriveCount> drive_types{};
};

}  // namespace orbiconf::network
