// Times the network file operations and page redraws on the sample OC3.DAT. Usage:
//
//   orbiconf_network_bench [DIR]   time each operation, in a scratch directory in DIR
//
// The scratch directory lies on DIR's file system (default: the current directory), so the
// save's fsync costs are those of that disk.

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "../tools/samples.hpp"
#include "app/session.hpp"
#include "console/console.hpp"
#include "console/printer_sink.hpp"
#include "console/terminal_io.hpp"
#include "console/titles.hpp"
#include "files/file_ops.hpp"
#include "network/disk_definitions.hpp"
#include "network/network_file.hpp"
#include "network/network_page.hpp"
#include "network/signature_list.hpp"
#include "shell/current_file.hpp"

namespace {

using namespace orbiconf;

// No keyboard, no screen: nothing here reads a key. Counts what is sent, and the writes.
class NullTerminal : public console::TerminalIo {
public:
    console::ReadResult read(std::uint8_t*, std::size_t, int) override {
        return {console::ReadStatus::closed, 0};
    }
    bool write(const char*, std::size_t size) override {
        bytes += size;
        ++writes;
        return true;
    }
    std::int64_t now_ms() override { return 0; }
    std::size_t bytes = 0;
    std::size_t writes = 0;
};

class NullPrinter : public console::PrinterSink {
public:
    void begin() override {}
    void write(const char*, std::size_t) override {}
    bool finish() override { return true; }
    std::string destination() const override { return "bench"; }
};

struct Bench {
    Bench() : console(terminal, printer), session(console, files) {
        session.entry_table.record_size = 108;
        session.entry_table.capacity = 16;
        session.entry_table.per_page = 3;
        shell::set_current_name(session.shell.current_file, "OC3.DAT");
    }
    NullTerminal terminal;
    NullPrinter printer;
    files::FileOps files;
    console::Console console;
    app::Session session;
};

void report(const char* name, int iterations, const std::function<void()>& body) {
    body();  // warm the caches
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) body();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count();
    const double per = ns / iterations;
    if (per >= 10000.0) {
        std::printf("%-38s %8d x %12.1f us\n", name, iterations, per / 1000.0);
    } else {
        std::printf("%-38s %8d x %12.1f ns\n", name, iterations, per);
    }
}

int fail(const char* what) {
    std::fprintf(stderr, "bench: %s failed: %s\n", what, std::strerror(errno));
    return 1;
}

// One redraw timed, then its size in bytes and in writes to the terminal.
void report_redraw(Bench& bench, const char* name, const std::function<void()>& draw) {
    const int iterations = 20000;
    bench.terminal.bytes = 0;
    bench.terminal.writes = 0;
    report(name, iterations, [&] {
        draw();
        bench.console.flush();
    });
    std::printf("%-38s %zu bytes in %zu write\n", "", bench.terminal.bytes / (iterations + 1),
                bench.terminal.writes / (iterations + 1));
}

int timings() {
    char pattern[] = "network-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return fail("mkdtemp");
    if (::chdir(pattern) != 0) return fail("chdir");
    if (!samples::write_bytes("OC3.DAT", samples::network_file())) return fail("writing OC3.DAT");

    Bench bench;
    shell::Context& context = bench.session.shell;
    network::NetworkState& state = bench.session.network;
    entries::EntryTable& table = bench.session.entry_table;
    bool ok = true;
    report("load_network_file (open, lock, read)", 20000, [&] {
        ok = network::load_network_file(context, state, table) == shell::LoadOutcome::loaded && ok;
        shell::close_current_file(context);
    });
    const samples::Bytes sample = samples::network_file();
    const auto& loaded = sample.data();
    report("parse_network_file", 200000, [&] {
        ok = network::parse_network_file(loaded.data(), loaded.size(), state.config, table) ==
                 shell::LoadOutcome::loaded &&
             ok;
    });
    network::build_drive_types(state);

    report_redraw(bench, "disk definition page redraw", [&] {
        bench.console.clear_screen();
        for (int drive = 0; drive < network::kDriveCount; ++drive) {
            bench.console.set_cursor(8 + 2 * (drive % 5), drive < 5 ? 9 : 49);
            network::show_drive_type(bench.console, state, drive);
        }
    });
    report_redraw(bench, "network page redraw (title and page)", [&] {
        console::title_network_file(bench.console, "OC3.DAT");
        network::show_network_page(bench.console, state);
    });
    report_redraw(bench, "signature page redraw (3 entries)",
                  [&] { network::show_signature_page(bench.console, state, table); });

    if (network::load_network_file(context, state, table) != shell::LoadOutcome::loaded) {
        return fail("load");
    }
    report("write_network_file (safe save)", 200, [&] {
        ok = network::write_network_file(context, state, table) == shell::SaveOutcome::saved && ok;
    });
    shell::close_current_file(context);

    ::unlink("OC3.DAT");
    if (::chdir("..") == 0) ::rmdir(pattern);
    if (!ok) return fail("an operation");
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: %s [DIR]\n", argv[0]);
        return 2;
    }
    if (argc == 2 && ::chdir(argv[1]) != 0) return fail("chdir");
    return timings();
}
