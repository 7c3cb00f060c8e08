#pragma once

#include "console/console.hpp"
#include "network/network_state.hpp"

namespace orbiconf::network {

// drive_types from the disk map: each disk that names a valid drive gives that drive its
// type, the highest disk winning. Codes that name no drive A to J are left out.
void build_drive_types(NetworkState& state);

// Every disk that names a valid drive takes that drive's current type (0 when it was set to
// NUL). Disks without a drive, and codes that name no drive A to J, are kept as they are.
void write_back_drive_types(NetworkState& state);

// The type selector of drive 0 to 9 at the cursor; the cursor ends after the shown type.
void show_drive_type(console::Console& console, const NetworkState& state, int drive);

// The MS-DOS disk definition page: built from the disk map, edited until "+", written
// back into the disk map. Looking only, a change of type beeps.
void edit_disk_definitions(console::Console& console, NetworkState& state,
                           bool looking_only = false);

}  // namespace orbiconf::network
