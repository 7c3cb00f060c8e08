// Times the program-menu file operations on a full label table: 20 labels of 32 characters,
// each with a 64-character directory. Usage:
//
//   orbiconf_label_bench [DIR]   time each operation, in a scratch directory in DIR
//
// The scratch directory lies on DIR's file system (default: the current directory), so the
// save's fsync costs are those of that disk.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "console/console.hpp"
#include "labels/label_list.hpp"
#include "labels/menu_file.hpp"
#include "labels/menu_printout.hpp"
#include "services/codec_file.hpp"
#include "services/current_file.hpp"
#include "services/open_or_create.hpp"

namespace {

using namespace orbiconf;
using bench::fail;
using bench::report;

// A 3000-byte menu file whose 20 slots are all in use and full to their last byte.
std::vector<std::uint8_t> full_menu_file() {
    std::vector<std::uint8_t> file(3000);
    // Filler for the bytes that no line below sets: values from 7 to 247, so neither 0x00 nor 0xFF
    // occurs among them.
    for (std::size_t i = 0; i < file.size(); ++i) {
        file[i] = static_cast<std::uint8_t>(i * 31 % 241 + 7);
    }
    file[175] = 0x01;
    file[176] = 0x00;
    file[177] = 20;
    // Each record is 108 bytes: 32 of label, 1 number, 8 + 3 of file name and extension, 64 of
    // directory. Slot 19 starts at 178 + 108 * 19 = 2230 and ends before 2338, well inside the
    // 3000 bytes.
    for (std::size_t k = 0; k < 20; ++k) {
        std::uint8_t* record = file.data() + 178 + 108 * k;
        std::memset(record, 'A' + static_cast<int>(k), 32);
        // Runs from 1 to 10 and then starts again: slot 9 gets 10, slot 10 gets 1.
        record[32] = static_cast<std::uint8_t>(1 + k % 10);
        std::memcpy(record + 33, "PROGRAMM", 8);
        std::memcpy(record + 41, "MO5", 3);
        std::memset(record + 44, 'D', 64);
    }
    return file;
}

// A session on XMENU.MO5.
struct LabelBench : bench::Bench {
    LabelBench() { services::set_current_name(session.context.current_file, "XMENU.MO5"); }
};

// Runs the operations one after the other on one session, then empties the scratch directory and
// removes it. The order matters: the later steps use the table and the file that the earlier ones
// leave.
int timings() {
    char pattern[] = "label-bench-XXXXXX";
    // mkdtemp writes the name it chose over the X's, so pattern must be a writable array; rmdir
    // needs that name again at the end.
    if (::mkdtemp(pattern) == nullptr) return fail("mkdtemp");
    if (::chdir(pattern) != 0) return fail("chdir");
    const std::vector<std::uint8_t> file = full_menu_file();
    if (!bench::write_whole("xmenu.mo5", file)) return fail("writing xmenu.mo5");

    LabelBench bench;
    services::Context& context = bench.session.context;
    labels::LabelTable& table = bench.session.labels;
    const lists::Pager pager{labels::kLabelsPerPage};
    bool ok = true;
    report("load_file<MenuCodec> (open, lock, read)", 20000, [&] {
        // The load stands left of && so that it runs even after a failure; ok then stays false to
        // the end.
        ok = services::load_file<labels::MenuCodec>(context, context.current_file.name.data(),
                                                    table) == services::OpenOutcome::opened &&
             ok;
        // Closed in each run, so that the next one pays for the open and the lock again.
        services::close_current_file(context);
    });
    report("MenuCodec::parse (bytes only)", 200000, [&] {
        ok = (labels::MenuCodec::parse(file, table) == files::ParseResult::parsed) && ok;
    });

    bench.terminal.bytes = 0;
    bench.terminal.writes = 0;
    report("label page redraw (4 full entries)", 20000, [&] {
        labels::show_label_page(context, table, pager);
        // The flush belongs to the frame: with it inside the body, the time includes handing the
        // bytes to the terminal.
        bench.console.flush();
    });
    // 20001 is the 20000 timed runs plus the warm-up run of report(), which the counters see too.
    std::printf("page redraw: %zu bytes in %zu write per frame\n", bench.terminal.bytes / 20001,
                bench.terminal.writes / 20001);

    // The timed loads closed the file each time, so it is opened once more here and stays open for
    // all the saves.
    if (services::load_file<labels::MenuCodec>(context, context.current_file.name.data(), table) !=
        services::OpenOutcome::opened) {
        return fail("load");
    }
    // Only 200 runs, as each save waits for the disk.
    report("save_file<MenuCodec> (safe save)", 200, [&] {
        ok = services::save_file<labels::MenuCodec>(context, table) ==
                 services::SaveOutcome::saved &&
             ok;
    });
    services::close_current_file(context);

    bench.printer.bytes = 0;
    report("print_menu_file (to memory)", 20000,
           [&] { labels::print_menu_file(bench.console, table); });
    std::printf("printout: %zu bytes\n", bench.printer.bytes / 20001);

    int created = 0;
    const services::CreationRecipe recipe = labels::menu_creation_recipe(services::Machine::mo5);
    report("create_from_reference (3000 bytes)", 200, [&] {
        // A new name for each run, NEW0.MO5 to NEW200.MO5 counting the warm-up, so that no run
        // meets the file of another. The unlink below is part of the time measured.
        const std::string name = "NEW" + std::to_string(created++) + ".MO5";
        services::set_current_name(context.current_file, name.c_str());
        ok =
            services::create_from_reference(context, recipe) == services::Opening::file_ready && ok;
        ::unlink(name.c_str());
    });

    ::unlink("xmenu.mo5");
    // rmdir takes only an empty directory, hence the unlink first and the step back to the parent.
    if (::chdir("..") == 0) ::rmdir(pattern);
    if (!ok) return fail("an operation");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A leading dash gets the usage text, so that an option such as --help is not tried as a
    // directory.
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: %s [DIR]\n", argv[0]);
        return 2;
    }
    if (argc == 2 && ::chdir(argv[1]) != 0) return fail("chdir");
    return timings();
}
