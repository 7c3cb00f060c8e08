#include "network/network_file.hpp"

#include <algorithm>
#include <string>

#include "console/prompts.hpp"
#include "console/titles.hpp"
#include "services/current_file.hpp"
#include "services/save_prompts.hpp"

namespace orbiconf::network {
namespace {

std::size_t record_offset(int record) {
    return kNetworkConfigSize + static_cast<std::size_t>(record) * kSignatureEntrySize;
}

void show_save_question(services::Context& context) {
    console::Console& console = context.console;
    const char* name = context.current_file.name.data();
    console::title_network_file(console, name);
    services::show_validation_question(console, name);
}

}  // namespace

services::CreationRecipe network_creation_recipe() {
    services::CreationRecipe recipe;
    recipe.reference_file = "oc3.dat";
    recipe.reference_shown = "OC3.DAT";
    recipe.copy_size = kNetworkFileSize;
    recipe.whole_pieces.push_back(kNetworkConfigSize);
    recipe.whole_pieces.insert(recipe.whole_pieces.end(), kSignatureRecords, kSignatureEntrySize);
    return recipe;
}

services::LoadOutcome parse_network_file(const std::uint8_t* bytes, std::size_t size,
                                         NetworkConfig& config, SignatureRecords& signatures) {
    if (bytes == nullptr || size < kNetworkFileSize) return services::LoadOutcome::defective;
    std::copy(bytes, bytes + kNetworkConfigSize, config.bytes.begin());
    for (int record = 0; record < kSignatureRecords; ++record) {
        const std::uint8_t* from = bytes + record_offset(record);
        std::copy(from, from + kSignatureEntrySize,
                  signatures[static_cast<std::size_t>(record)].bytes.begin());
    }
    return services::LoadOutcome::loaded;
}

services::LoadOutcome load_network_file(services::Context& context, NetworkState& state) {
    const services::LoadOutcome opened =
        services::open_for_load(context, std::string(context.current_file.name.data()));
    if (opened != services::LoadOutcome::loaded) return opened;
    const std::vector<std::uint8_t>& content = context.current_file.loaded;
    return parse_network_file(content.data(), content.size(), state.config, state.signatures);
}

std::array<std::uint8_t, kNetworkFileSize> network_image(const NetworkConfig& config,
                                                         const SignatureRecords& signatures) {
    std::array<std::uint8_t, kNetworkFileSize> image{};
    std::copy(config.bytes.begin(), config.bytes.end(), image.begin());
    for (int record = 0; record < kSignatureRecords; ++record) {
        const auto& bytes = signatures[static_cast<std::size_t>(record)].bytes;
        std::copy(bytes.begin(), bytes.end(),
                  image.begin() + static_cast<std::ptrdiff_t>(record_offset(record)));
    }
    return image;
}

services::SaveOutcome write_network_file(services::Context& context, const NetworkState& state) {
    const auto image = network_image(state.config, state.signatures);
    return services::save_current_file(context, 0, image.data(), image.size());
}

void save_network_file(services::Context& context, const NetworkState& state) {
    console::Console& console = context.console;
    show_save_question(context);
    if (!console::ask_yes_no(console)) return;

    console.clear_screen();
    console.set_cursor(10, 1);
    const services::SaveOutcome saved = write_network_file(context, state);
    services::report_save_outcome(console, context.current_file.name.data(), saved);
}

}  // namespace orbiconf::network
