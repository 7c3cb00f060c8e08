// A program-menu file as any bytes: loaded, saved back unchanged, shown, printed and edited
// with fuzzed keys, saved and loaded again, all in memory. A refused file changes neither
// the table nor the disk.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "console/console.hpp"
#include "entries/label_list.hpp"
#include "entries/label_printout.hpp"
#include "entries/label_table.hpp"
#include "entries/menu_file.hpp"
#include "files/memory_file_ops.hpp"
#include "fuzz_check.hpp"
#include "fuzz_input.hpp"
#include "scratch_files.hpp"
#include "shell/context.hpp"
#include "shell/current_file.hpp"
#include "shell/file_choice.hpp"
#include "support/memory_printer.hpp"
#include "support/scripted_terminal.hpp"

using namespace orbiconf;

namespace {

bool same_table(const entries::LabelTable& a, const entries::LabelTable& b) {
    return a.count == b.count && a.entries == b.entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzzing::FileAndKeys input = fuzzing::split_file_and_keys(data, size);
    testing::ScriptedTerminal terminal;
    terminal.keys(input.keys);
    testing::MemoryPrinter printer;
    console::Console console(terminal, printer);
    files::MemoryFileOps files(fuzzing::kScratch);
    shell::Context context(console, files);
    shell::set_current_name(context.current_file, "XMENU.MO5");
    context.target_machine = lists::kMachineMo5;
    auto table = std::make_unique<entries::LabelTable>();

    // The labels of an earlier run, which a refused file must leave alone.
    files.put_file("XMENU.MO5", samples::menu_file(false).data());
    FUZZ_CHECK(entries::load_menu_file(context, *table) == shell::LoadOutcome::loaded);
    shell::close_current_file(context);
    const auto before = std::make_unique<entries::LabelTable>(*table);

    files.put_file("XMENU.MO5", input.file);
    files.forget_changes();
    const shell::LoadOutcome outcome = entries::load_menu_file(context, *table);
    if (outcome != shell::LoadOutcome::loaded) {
        shell::close_current_file(context);
        FUZZ_CHECK(outcome == shell::LoadOutcome::defective);
        FUZZ_CHECK(same_table(*table, *before));
        FUZZ_CHECK(files.changed_paths().empty());
        FUZZ_CHECK(files.contents("XMENU.MO5") == input.file);
        return 0;
    }
    FUZZ_CHECK(entries::write_menu_file(context, *table) == shell::SaveOutcome::saved);
    FUZZ_CHECK(files.contents("XMENU.MO5") == input.file);

    entries::show_label_page(context, *table, lists::Pager{entries::kLabelsPerPage});
    entries::print_menu_file(console, *table);
    try {
        entries::label_list(context, *table);
    } catch (const console::InputClosed&) {
    }
    // Whatever the keys did, what is saved loads again as it was.
    FUZZ_CHECK(entries::write_menu_file(context, *table) == shell::SaveOutcome::saved);
    shell::close_current_file(context);
    const auto edited = std::make_unique<entries::LabelTable>(*table);
    FUZZ_CHECK(entries::load_menu_file(context, *table) == shell::LoadOutcome::loaded);
    FUZZ_CHECK(same_table(*table, *edited));
    shell::close_current_file(context);
    const auto saved = files.contents("XMENU.MO5");
    FUZZ_CHECK(saved.has_value() && saved->size() == input.file.size());
    FUZZ_CHECK(
        std::memcmp(saved->data(), input.file.data(), entries::MenuFileLayout::kCountOffset) == 0);
    FUZZ_CHECK(fuzzing::changes_stay_in_scratch(files));
    FUZZ_CHECK(files.open_descriptors() == 0);
    return 0;
}
