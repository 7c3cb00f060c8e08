#pragma once

#include <cstdint>

#include "console/console.hpp"
#include "network/network_state.hpp"

namespace orbiconf::network {

inline constexpr int kNetworkFields = 8;  // fields 0 to 7

// The whole network configuration page but its title.
void show_network_page(console::Console& console, const NetworkState& state);

// Edits field 0 to 7 in place in the configuration and returns the key that ended it: up,
// down, "+", "Q", or another key that brings the same field back.
int edit_network_field(console::Console& console, NetworkState& state, int field);

// Field 0 to 7 of a file opened only to be looked at: the cursor on it, every key but those
// that leave it (up, down, "+", "Q", returned) beeps and changes nothing.
int look_at_network_field(console::Console& console, int field);

// A yes/no selector at the cursor: "oui" or "non" in reverse video.
void show_yes_no(console::Console& console, bool yes);

// The letter of a drive code as the pages show it, a blank for no drive.
std::uint8_t drive_letter(std::uint8_t code);

// True when text, from start to its zero byte, is not empty and holds only the digits and
// the bytes 0x41 to 0x7F.
bool check_name_chars(const char* text, int start);

}  // namespace orbiconf::network
