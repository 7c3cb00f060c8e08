#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "network/network_state.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"
#include "services/open_or_create.hpp"

namespace orbiconf::network {

// A new network file: the reference "oc3.dat"'s header and its 16 records, read piece by
// piece, each whole (a short reference fails the copy).
services::CreationRecipe network_creation_recipe();

// Reads the header and the 16 signature records from a file's bytes. Defective, with
// nothing changed, when fewer than 732 bytes are given.
[[nodiscard]] services::LoadOutcome parse_network_file(const std::uint8_t* bytes, std::size_t size,
                                                       NetworkConfig& config,
                                                       SignatureRecords& signatures);

// Opens the current file for the rest of the run (locked, matched without regard to case)
// and parses what it holds.
[[nodiscard]] services::LoadOutcome load_network_file(services::Context& context,
                                                      NetworkState& state);

// The 732 bytes the editor writes: the header, then the 16 records.
std::array<std::uint8_t, kNetworkFileSize> network_image(const NetworkConfig& config,
                                                         const SignatureRecords& signatures);

// Writes the 732 bytes at the start of the current file, safely; its length and the bytes
// after them stay as they are.
[[nodiscard]] services::SaveOutcome write_network_file(services::Context& context,
                                                       const NetworkState& state);

// The validation question, then on O the write and its message.
void save_network_file(services::Context& context, const NetworkState& state);

}  // namespace orbiconf::network
