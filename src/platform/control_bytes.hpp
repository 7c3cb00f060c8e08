#pragma once

#include <cstdint>

namespace orbiconf::platform {

// The control bytes that the keyboard sends and the screen takes, by name.
inline constexpr std::uint8_t kBel = 0x07;
inline constexpr std::uint8_t kBackspace = 0x08;
inline constexpr std::uint8_t kTab = 0x09;
inline constexpr std::uint8_t kLineFeed = 0x0A;
inline constexpr std::uint8_t kCtrlL = 0x0C;
inline constexpr std::uint8_t kCarriageReturn = 0x0D;
inline constexpr std::uint8_t kEsc = 0x1B;
inline constexpr std::uint8_t kDel = 0x7F;

}  // namespace orbiconf::platform
