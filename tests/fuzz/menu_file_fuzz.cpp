// A program-menu file as any bytes: loaded, saved back unchanged, shown, printed and edited
// with fuzzed keys, saved and loaded again, all in memory. A refused file changes neither
// the table nor the disk.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "console/console.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "labels/label_list.hpp"
#include "labels/label_table.hpp"
#include "labels/menu_file.hpp"
#include "labels/menu_printout.hpp"
#include "scratch_run.hpp"
#include "services/codec_file.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"
#include "services/file_choice.hpp"
#include "support/memory_file_ops.hpp"
#include "support/memory_printer.hpp"
#include "support/scripted_terminal.hpp"

using namespace orbiconf;

namespace {

bool same_table(const labels::LabelTable& a, const labels::LabelTable& b) {
    // Slots past the count are compared as well, so stale records have to survive a save and a
    // load like the live ones.
    return a.count == b.count && a.entries == b.entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::FileAndKeys input = fuzzing::split_file_and_keys(data, size);
    fuzzing::ScratchRun run(input.keys);
    testing::MemoryFileOps& files = run.files;
    services::Context& context = run.context;
    // Name and machine are set by hand because no name dialogue runs here; the loads below take
    // the name from the context.
    services::set_current_name(context.current_file, "XMENU.MO5");
    context.target_machine = services::Machine::mo5;
    auto table = std::make_unique<labels::LabelTable>();

    // The labels of an earlier run, which a refused file must leave alone.
    files.put_file("XMENU.MO5", samples::menu_file(false).data());
    FUZZ_CHECK(services::load_file<labels::MenuCodec>(context, context.current_file.name.data(),
                                                      *table) == services::OpenOutcome::opened);
    // Closed before other bytes are put under the same name, so the next load opens the file
    // afresh.
    services::close_current_file(context);
    const auto before = std::make_unique<labels::LabelTable>(*table);

    files.put_file("XMENU.MO5", input.file);
    // Changes recorded so far are dropped, so the refusal branch can expect an empty list from the
    // load alone.
    files.forget_changes();
    const services::OpenOutcome outcome =
        services::load_file<labels::MenuCodec>(context, context.current_file.name.data(), *table);
    // The load answers what the codec answers for the bytes alone.
    auto alone = std::make_unique<labels::LabelTable>();
    // Parsing goes into a table of its own, leaving the loaded one untouched for the checks; both
    // sides must accept or both must refuse.
    FUZZ_CHECK((labels::MenuCodec::parse(input.file, *alone) == files::ParseResult::parsed) ==
               (outcome == services::OpenOutcome::opened));
    if (outcome != services::OpenOutcome::opened) {
        services::close_current_file(context);
        // With "opened" excluded, any outcome other than "failed" would be an error for bytes that
        // are merely malformed.
        FUZZ_CHECK(outcome == services::OpenOutcome::failed);
        FUZZ_CHECK(same_table(*table, *before));
        FUZZ_CHECK(files.changed_paths().empty());
        FUZZ_CHECK(files.contents("XMENU.MO5") == input.file);
        return 0;
    }
    // No key has been handled yet, so this save has to give back the input byte for byte.
    FUZZ_CHECK(services::save_file<labels::MenuCodec>(context, *table) ==
               services::SaveOutcome::saved);
    FUZZ_CHECK(files.contents("XMENU.MO5") == input.file);

    labels::show_label_page(context, *table, lists::Pager{labels::kLabelsPerPage});
    labels::print_menu_file(run.console, *table);
    try {
        // Running out of keys ends the list by an exception at whatever point it had reached, even
        // halfway through a form. The table is kept as it then stands and must still be savable.
        labels::label_list(context, *table);
    } catch (const console::InputClosed&) {
    }
    // Whatever the keys did, what is saved loads again as it was.
    FUZZ_CHECK(services::save_file<labels::MenuCodec>(context, *table) ==
               services::SaveOutcome::saved);
    services::close_current_file(context);
    // A copy taken before the reload, which overwrites the table.
    const auto edited = std::make_unique<labels::LabelTable>(*table);
    FUZZ_CHECK(services::load_file<labels::MenuCodec>(context, context.current_file.name.data(),
                                                      *table) == services::OpenOutcome::opened);
    FUZZ_CHECK(same_table(*table, *edited));
    services::close_current_file(context);
    const auto saved = files.contents("XMENU.MO5");
    // Equal sizes are checked before the memcmp reads both buffers. Edits may change the count and
    // what follows it, but not the length or the bytes ahead of the count.
    FUZZ_CHECK(saved.has_value() && saved->size() == input.file.size());
    FUZZ_CHECK(
        std::memcmp(saved->data(), input.file.data(), labels::MenuFileLayout::kCountOffset) == 0);
    FUZZ_CHECK(fuzzing::changes_stay_in_scratch(files));
    FUZZ_CHECK(files.open_descriptors() == 0);
    return 0;
}
