// OC3.DAT as any bytes: loaded, saved back unchanged, its pages shown and edited with
// fuzzed keys, saved and loaded again, all in memory. A refused file changes neither the
// configuration nor the disk.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "console/console.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "network/network_editor.hpp"
#include "network/network_file.hpp"
#include "network/network_state.hpp"
#include "scratch_run.hpp"
#include "services/codec_file.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"
#include "services/file_choice.hpp"
#include "support/memory_file_ops.hpp"
#include "support/memory_printer.hpp"
#include "support/scripted_terminal.hpp"

using namespace orbiconf;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::FileAndKeys input = fuzzing::split_file_and_keys(data, size);
    fuzzing::ScratchRun run(input.keys);
    testing::MemoryFileOps& files = run.files;
    services::Context& context = run.context;
    services::set_current_name(context.current_file, "OC3.DAT");
    auto state = std::make_unique<network::NetworkState>();

    // The configuration of an earlier run, which a refused file must leave alone.
    files.put_file("OC3.DAT", samples::network_file().data());
    FUZZ_CHECK(services::load_file<network::NetworkCodec>(context, context.current_file.name.data(),
                                                          *state) == services::OpenOutcome::opened);
    services::close_current_file(context);
    const auto image_before = network::NetworkCodec::bytes(*state);

    files.put_file("OC3.DAT", input.file);
    files.forget_changes();
    const services::OpenOutcome outcome = services::load_file<network::NetworkCodec>(
        context, context.current_file.name.data(), *state);
    // The load answers what the codec answers for the bytes alone.
    auto alone = std::make_unique<network::NetworkState>();
    FUZZ_CHECK((network::NetworkCodec::parse(input.file, *alone) == files::ParseResult::parsed) ==
               (outcome == services::OpenOutcome::opened));
    if (outcome != services::OpenOutcome::opened) {
        services::close_current_file(context);
        FUZZ_CHECK(outcome == services::OpenOutcome::failed);
        FUZZ_CHECK(network::NetworkCodec::bytes(*state) == image_before);
        FUZZ_CHECK(files.changed_paths().empty());
        FUZZ_CHECK(files.contents("OC3.DAT") == input.file);
        return 0;
    }
    FUZZ_CHECK(services::save_file<network::NetworkCodec>(context, *state) ==
               services::SaveOutcome::saved);
    FUZZ_CHECK(files.contents("OC3.DAT") == input.file);

    try {
        network::network_pages(context, *state);
    } catch (const console::InputClosed&) {
    }
    // Whatever the keys did, what is saved loads again as it was.
    const auto edited = network::NetworkCodec::bytes(*state);
    FUZZ_CHECK(services::save_file<network::NetworkCodec>(context, *state) ==
               services::SaveOutcome::saved);
    services::close_current_file(context);
    FUZZ_CHECK(services::load_file<network::NetworkCodec>(context, context.current_file.name.data(),
                                                          *state) == services::OpenOutcome::opened);
    FUZZ_CHECK(network::NetworkCodec::bytes(*state) == edited);
    services::close_current_file(context);
    const auto saved = files.contents("OC3.DAT");
    FUZZ_CHECK(saved.has_value() && saved->size() == input.file.size());
    FUZZ_CHECK(std::memcmp(saved->data() + edited.size(), input.file.data() + edited.size(),
                           input.file.size() - edited.size()) == 0);
    FUZZ_CHECK(fuzzing::changes_stay_in_scratch(files));
    FUZZ_CHECK(files.open_descriptors() == 0);
    return 0;
}
