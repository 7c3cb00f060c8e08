/*
 * Converts between the flat 732-byte image of the network file and NetworkState, and describes how
 * a new file is copied from the reference. parse and bytes share record_offset, so a state parsed
 * and not edited gives the same 732 bytes back.
 */
#include "network/network_file.hpp"

#include <algorithm>
#include <string>

namespace orbiconf::network {
namespace {

// Record 2 starts at 28 + 2 * 44 = 116; record 15 starts at 688 and ends at 732.
std::size_t record_offset(int record) {
    return kNetworkConfigSize + static_cast<std::size_t>(record) * kSignatureEntrySize;
}

}  // namespace

services::CreationRecipe network_creation_recipe() {
    services::CreationRecipe recipe;
    recipe.reference_file = "oc3.dat";
    recipe.reference_shown = "OC3.DAT";
    recipe.copy_size = kNetworkFileSize;
    recipe.whole_pieces.push_back(kNetworkConfigSize);
    // Sixteen pieces of 44 bytes after the one of 28: together they make up copy_size.
    recipe.whole_pieces.insert(recipe.whole_pieces.end(), kSignatureRecords, kSignatureEntrySize);
    return recipe;
}

files::ParseResult NetworkCodec::parse(std::span<const std::uint8_t> bytes, NetworkState& state) {
    // Checked before anything is copied, so a short file leaves state unchanged. A longer one is
    // accepted and its tail ignored.
    if (bytes.size() < kNetworkFileSize) return files::ParseResult::too_short;
    std::copy_n(bytes.begin(), kNetworkConfigSize, state.config.bytes.begin());
    // All 16 records are loaded whatever the signature count, so those past it survive a save.
    for (int record = 0; record < kSignatureRecords; ++record) {
        const auto from = bytes.subspan(record_offset(record), kSignatureEntrySize);
        std::copy(from.begin(), from.end(),
                  state.signatures[static_cast<std::size_t>(record)].bytes.begin());
    }
    return files::ParseResult::parsed;
}

std::vector<std::uint8_t> NetworkCodec::bytes(const NetworkState& state) {
    std::vector<std::uint8_t> image(kNetworkFileSize, 0);
    std::copy(state.config.bytes.begin(), state.config.bytes.end(), image.begin());
    for (int record = 0; record < kSignatureRecords; ++record) {
        const auto& bytes = state.signatures[static_cast<std::size_t>(record)].bytes;
        std::copy(bytes.begin(), bytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(record_offset(record)));
    }
    return image;
}

}  // namespace orbiconf::network
