// Times the network file operations and page redraws on the sample OC3.DAT. Usage:
//
//   orbiconf_network_bench [DIR]   time each operation, in a scratch directory in DIR
//
// The scratch directory lies on DIR's file system (default: the current directory), so the
// save's fsync costs are those of that disk.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "../tools/samples.hpp"
#include "bench_support.hpp"
#include "console/console.hpp"
#include "console/titles.hpp"
#include "network/disk_definitions.hpp"
#include "network/network_file.hpp"
#include "network/network_page.hpp"
#include "network/signature_list.hpp"
#include "services/codec_file.hpp"
#include "services/current_file.hpp"

namespace {

using namespace orbiconf;
using bench::fail;
using bench::report;

// A session on OC3.DAT.
struct NetworkBench : bench::Bench {
    // Sets only the name in the context; the file itself is written by timings() and opened by
    // load_file.
    NetworkBench() { services::set_current_name(session.context.current_file, "OC3.DAT"); }
};

// One redraw timed, then its size in bytes and in writes to the terminal.
void report_redraw(NetworkBench& bench, const char* name, const std::function<void()>& draw) {
    // Kept in a constant because the averages below divide by iterations + 1: report() also calls
    // the body once to warm up, and the counters include that call.
    const int iterations = 20000;
    bench.terminal.bytes = 0;
    bench.terminal.writes = 0;
    report(name, iterations, [&] {
        draw();
        // Sends the frame within the timed body, so that each run counts its own bytes and writes.
        bench.console.flush();
    });
    // The empty name padded to 38 columns sets the sizes under the figures of the line above,
    // whose name column has the same width by default.
    std::printf("%-38s %zu bytes in %zu write\n", "", bench.terminal.bytes / (iterations + 1),
                bench.terminal.writes / (iterations + 1));
}

// Times loading, parsing, three page redraws and saving on one session. The redraws show what the
// last parse left in state, so they must come after it.
int timings() {
    char pattern[] = "network-bench-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return fail("mkdtemp");
    if (::chdir(pattern) != 0) return fail("chdir");
    if (!samples::write_bytes("OC3.DAT", samples::network_file())) return fail("writing OC3.DAT");

    NetworkBench bench;
    services::Context& context = bench.session.context;
    network::NetworkState& state = bench.session.network;
    const lists::Pager pager{network::kSignaturesPerPage};
    bool ok = true;
    report("load_file<NetworkCodec> (open, lock, read)", 20000, [&] {
        // The call comes before && ok, so an earlier failure never skips the work being timed.
        ok = services::load_file<network::NetworkCodec>(context, context.current_file.name.data(),
                                                        state) == services::OpenOutcome::opened &&
             ok;
        // Without the close, the next run would not start from a closed file as this one did.
        services::close_current_file(context);
    });
    // The same bytes as the file, kept in memory so that the parse is timed without any file
    // access. sample must outlive loaded, which refers to its data.
    const samples::Bytes sample = samples::network_file();
    const auto& loaded = sample.data();
    report("NetworkCodec::parse", 200000, [&] {
        ok = network::NetworkCodec::parse(loaded, state) == files::ParseResult::parsed && ok;
    });
    // Done once, outside the timings, before the first page that shows the drive types.
    network::build_drive_types(state);

    report_redraw(bench, "disk definition page redraw", [&] {
        bench.console.clear_screen();
        for (int drive = 0; drive < network::kDriveCount; ++drive) {
            // Two columns of five drives on every second row: drive 2 goes to row 12, column 9,
            // and drive 7 to row 12, column 49.
            bench.console.set_cursor(8 + 2 * (drive % 5), drive < 5 ? 9 : 49);
            network::show_drive_type(bench.console, state, drive);
        }
    });
    report_redraw(bench, "network page redraw (title and page)", [&] {
        console::title_network_file(bench.console, "OC3.DAT");
        network::show_network_page(bench.console, state);
    });
    report_redraw(bench, "signature page redraw (3 entries)",
                  [&] { network::show_signature_page(bench.console, state, pager); });

    // Opens the file again, since each timed load closed it, and leaves it open for the saves that
    // follow.
    if (services::load_file<network::NetworkCodec>(context, context.current_file.name.data(),
                                                   state) != services::OpenOutcome::opened) {
        return fail("load");
    }
    report("save_file<NetworkCodec> (safe save)", 200, [&] {
        ok = services::save_file<network::NetworkCodec>(context, state) ==
                 services::SaveOutcome::saved &&
             ok;
    });
    services::close_current_file(context);

    ::unlink("OC3.DAT");
    // The directory can be removed only once OC3.DAT is gone and the process has left it.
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
    // Changes directory before timings() so that the relative scratch directory, and with it every
    // save, lands on DIR's disk.
    if (argc == 2 && ::chdir(argv[1]) != 0) return fail("chdir");
    return timings();
}
