// PRINTER.SYS as any bytes: loaded, saved back unchanged, packed, saved, loaded again and
// printed, all in memory. A refused file changes neither the configuration nor the disk.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "console/console.hpp"
#include "fuzz_check.hpp"
#include "printers/printer_editor.hpp"
#include "printers/printer_file.hpp"
#include "printers/printer_state.hpp"
#include "scratch_run.hpp"
#include "services/codec_file.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"
#include "support/memory_file_ops.hpp"
#include "support/memory_printer.hpp"
#include "support/scripted_terminal.hpp"

using namespace orbiconf;

namespace {

bool same_config(const printers::PrinterConfig& a, const printers::PrinterConfig& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The bytes of one working table, its end byte included.
std::vector<std::uint8_t> table_bytes(const printers::PrinterConfig& config, int printer) {
    const auto& bytes = config.tables[static_cast<std::size_t>(printer)].bytes;
    const auto length = static_cast<std::ptrdiff_t>(printers::table_length(config, printer));
    return {bytes.begin(), bytes.begin() + length};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::uint8_t> input(data, data + size);
    fuzzing::ScratchRun run;  // no keys: any question ends the input
    testing::MemoryFileOps& files = run.files;
    services::Context& context = run.context;
    auto state = std::make_unique<printers::PrinterState>();

    // A configuration from an earlier run, which a refused file must leave alone.
    files.put_file("printer.sys", samples::printer_file().data());
    FUZZ_CHECK(services::load_file<printers::PrinterCodec>(context, printers::kPrinterFileName,
                                                           state->config) ==
               services::OpenOutcome::opened);
    printers::unpack_tables(state->config);
    services::close_current_file(context);
    const auto before = std::make_unique<printers::PrinterConfig>(state->config);

    files.put_file("printer.sys", input);
    files.forget_changes();
    const services::OpenOutcome outcome = services::load_file<printers::PrinterCodec>(
        context, printers::kPrinterFileName, state->config);
    // The load answers what the codec answers for the bytes alone.
    auto alone = std::make_unique<printers::PrinterConfig>();
    FUZZ_CHECK((printers::PrinterCodec::parse(input, *alone) == files::ParseResult::parsed) ==
               (outcome == services::OpenOutcome::opened));
    if (outcome != services::OpenOutcome::opened) {
        services::close_current_file(context);
        FUZZ_CHECK(outcome == services::OpenOutcome::failed);
        FUZZ_CHECK(same_config(state->config, *before));
        FUZZ_CHECK(files.changed_paths().empty());
        FUZZ_CHECK(files.contents("printer.sys") == input);
        return 0;
    }
    printers::unpack_tables(state->config);

    // Saved unchanged: the same bytes, a short file grown to 1024 with zeros.
    std::vector<std::uint8_t> expected = input;
    if (expected.size() < printers::kPrinterFileSize) expected.resize(printers::kPrinterFileSize);
    FUZZ_CHECK(services::save_file<printers::PrinterCodec>(context, state->config) ==
               services::SaveOutcome::saved);
    FUZZ_CHECK(files.contents("printer.sys") == expected);

    // Packed and saved: the file loads again with the same printers and tables.
    const auto edited = std::make_unique<printers::PrinterConfig>(state->config);
    if (printers::pack_tables(state->config)) {
        FUZZ_CHECK(services::save_file<printers::PrinterCodec>(context, state->config) ==
                   services::SaveOutcome::saved);
        services::close_current_file(context);
        auto reloaded = std::make_unique<printers::PrinterState>();
        FUZZ_CHECK(services::load_file<printers::PrinterCodec>(context, printers::kPrinterFileName,
                                                               reloaded->config) ==
                   services::OpenOutcome::opened);
        printers::unpack_tables(reloaded->config);
        for (int p = 0; p < printers::kPrinterCount; ++p) {
            const auto& old_record = edited->records[static_cast<std::size_t>(p)].bytes;
            const auto& new_record = reloaded->config.records[static_cast<std::size_t>(p)].bytes;
            FUZZ_CHECK(
                std::equal(old_record.begin() + 2, old_record.end(), new_record.begin() + 2));
            FUZZ_CHECK(table_bytes(*edited, p) == table_bytes(reloaded->config, p));
        }
    } else {
        FUZZ_CHECK(same_config(state->config, *edited));
        FUZZ_CHECK(printers::total_table_length(state->config) >
                   static_cast<int>(printers::kAreaSize));
    }
    services::close_current_file(context);

    printers::print_printer_file(context, *state);
    FUZZ_CHECK(run.printer.printouts == 1);
    FUZZ_CHECK(fuzzing::changes_stay_in_scratch(files));
    FUZZ_CHECK(files.open_descriptors() == 0);
    return 0;
}
