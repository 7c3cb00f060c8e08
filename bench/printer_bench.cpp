// Times the printer file operations on a full configuration: the four tables take the 936
// bytes of the area. Usage:
//
//   orbiconf_printer_bench [DIR]             time each operation, in a scratch directory in DIR
//   orbiconf_printer_bench --write-file DIR  writes that configuration as DIR/printer.sys
//   orbiconf_printer_bench --save-once DIR   one load and one save of DIR/printer.sys, for
//                                            counting system calls with strace
//
// The scratch directory lies on DIR's file system (default: the current directory), so the
// save's fsync costs are those of that disk.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "console/console.hpp"
#include "console/titles.hpp"
#include "printers/printer_editor.hpp"
#include "printers/printer_file.hpp"
#include "printers/transcoding_editor.hpp"
#include "printers/transcoding_grid.hpp"
#include "services/codec_file.hpp"
#include "services/current_file.hpp"
#include "services/file_choice.hpp"

namespace {

using namespace orbiconf;
using bench::fail;
using bench::write_whole;

// The printer file's operation names are shorter: a narrower column.
void report(const char* name, int iterations, const std::function<void()>& body) {
    bench::report(name, iterations, body, 34);
}

// PRINTER.SYS with 936 bytes of tables: printer 0 has 37 entries of 22 output bytes, one of
// 12 and one of 10 (915 bytes), printer 2 six accented letters of one byte (19 bytes),
// printers 1 and 3 are IBM.
std::vector<std::uint8_t> full_printer_file() {
    std::vector<std::vector<std::uint8_t>> tables(4);
    auto add = [&](std::size_t printer, int code, int count) {
        std::vector<std::uint8_t>& table = tables[printer];
        table.push_back(static_cast<std::uint8_t>(code));
        table.push_back(static_cast<std::uint8_t>(count));
        for (int i = 0; i < count; ++i) table.push_back(static_cast<std::uint8_t>(0x20 + i));
    };
    for (int e = 0; e < 37; ++e) add(0, 0x80 + e, 22);
    add(0, 0xB0, 12);
    add(0, 0xB1, 10);
    for (int code : {0x82, 0x8A, 0x85, 0x88, 0x87, 0x97}) add(2, code, 1);

    std::vector<std::uint8_t> file(1024, 0);
    std::size_t area = 88;
    for (std::size_t p = 0; p < 4; ++p) {
        tables[p].push_back(0xFF);
        const std::size_t record = 22 * p;
        file[record] = static_cast<std::uint8_t>(area & 0xFF);
        file[record + 1] = static_cast<std::uint8_t>(area >> 8);
        file[record + 2] = p % 2 == 0 ? 'P' : 'S';
        file[record + 3] = static_cast<std::uint8_t>(p % 3);
        const std::string name = " Imprimante " + std::to_string(p);
        std::copy(name.begin(), name.end(), file.begin() + static_cast<std::ptrdiff_t>(record + 4));
        for (std::uint8_t byte : tables[p]) file[area++] = byte;
    }
    if (area != 1024) {
        std::fprintf(stderr, "bench: the tables take %zu bytes, not 936\n", area - 88);
        std::exit(1);
    }
    return file;
}

// One load and one save of printer.sys in the current directory, nothing else.
int save_once() {
    bench::Bench bench;
    services::Context& context = bench.session.context;
    printers::PrinterState& state = bench.session.printers;
    if (services::load_file<printers::PrinterCodec>(
            context, printers::kPrinterFileName, state.config) != services::OpenOutcome::opened) {
        return fail("load");
    }
    printers::unpack_tables(state.config);
    if (!printers::pack_tables(state.config)) return fail("pack");
    if (services::save_file<printers::PrinterCodec>(context, state.config) !=
        services::SaveOutcome::saved) {
        return fail("save");
    }
    services::close_current_file(context);
    return 0;
}

int timings() {
    char pattern[] = "printer-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return fail("mkdtemp");
    if (::chdir(pattern) != 0) return fail("chdir");
    if (!write_whole("printer.sys", full_printer_file())) return fail("writing printer.sys");

    bench::Bench bench;
    services::Context& context = bench.session.context;
    printers::PrinterState& state = bench.session.printers;
    printers::PrinterConfig& config = state.config;
    bool ok = true;
    report("load_file<PrinterCodec> (open, read)", 20000, [&] {
        ok = services::load_file<printers::PrinterCodec>(context, printers::kPrinterFileName,
                                                         state.config) ==
                 services::OpenOutcome::opened &&
             ok;
        services::close_current_file(context);
    });
    report("unpack_tables", 200000, [&] { printers::unpack_tables(config); });
    int total = 0;
    report("table_length x 4", 200000, [&] {
        total = 0;
        for (int p = 0; p < printers::kPrinterCount; ++p) {
            total += printers::table_length(config, p);
        }
    });
    report("pack_tables", 200000, [&] { ok = printers::pack_tables(config) && ok; });
    if (services::load_file<printers::PrinterCodec>(
            context, printers::kPrinterFileName, state.config) != services::OpenOutcome::opened) {
        return fail("load");
    }
    report("save_file<PrinterCodec> (safe save)", 200, [&] {
        ok = services::save_file<printers::PrinterCodec>(context, state.config) ==
                 services::SaveOutcome::saved &&
             ok;
    });
    services::close_current_file(context);
    report("print_printer_file (to memory)", 20000,
           [&] { printers::print_printer_file(context, state); });
    std::printf("tables: %d bytes of 936; printout: %zu bytes\n", total,
                bench.printer.bytes / 20001);

    // What the page loop draws for a page of five full slots, encoded and sent.
    printers::expand_table(config.tables[0], state.grid);
    bench.terminal.bytes = 0;
    report("transcoding page redraw", 20000, [&] {
        console::clear_work_area(bench.console);
        for (int j = 0; j < 5; ++j) {
            bench.console.set_cursor(7 + 3 * j, 1);
            printers::show_slot(context, state, j);
        }
        bench.console.flush();
    });
    std::printf("page redraw: %zu bytes to the terminal\n", bench.terminal.bytes / 20001);

    ::unlink("printer.sys");
    if (::chdir("..") == 0) ::rmdir(pattern);
    if (!ok) return fail("an operation");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-file") == 0) {
        if (::chdir(argv[2]) != 0) return fail("chdir");
        if (!write_whole("printer.sys", full_printer_file())) return fail("writing printer.sys");
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--save-once") == 0) {
        if (::chdir(argv[2]) != 0) return fail("chdir");
        return save_once();
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: %s [DIR] | --write-file DIR | --save-once DIR\n", argv[0]);
        return 2;
    }
    if (argc == 2 && ::chdir(argv[1]) != 0) return fail("chdir");
    return timings();
}
