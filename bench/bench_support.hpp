// What the benchmarks share: a silent terminal and printer that count what they are sent, a
// session over the real file system, the timing report, and the scratch directory.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "console/console.hpp"
#include "files/file_ops.hpp"
#include "platform/printer_sink.hpp"
#include "platform/terminal_io.hpp"

namespace orbiconf::bench {

// No keyboard, no screen: nothing here reads a key. Counts what is sent, and the writes.
class NullTerminal : public platform::TerminalIo {
public:
    platform::ReadResult read(std::uint8_t*, std::size_t, int) override {
        return {platform::ReadStatus::closed, 0};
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

// Counts the printout's bytes and throws them away.
class CountingPrinter : public platform::PrinterSink {
public:
    void begin() override {}
    void write(const char*, std::size_t size) override { bytes += size; }
    bool finish() override { return true; }
    std::string destination() const override { return "bench"; }
    std::size_t bytes = 0;
};

struct Bench {
    Bench() : console(terminal, printer), session(console, files) {}
    NullTerminal terminal;
    CountingPrinter printer;
    files::FileOps files;
    console::Console console;
    app::Session session;
};

inline bool write_whole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

// Times `iterations` runs of body after one warm-up run, and prints the time of one, its
// name padded to name_width.
inline void report(const char* name, int iterations, const std::function<void()>& body,
                   int name_width = 38) {
    body();  // warm the caches
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i) body();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    const double ns = std::chrono::duration<double, std::nano>(elapsed).count();
    const double per = ns / iterations;
    if (per >= 10000.0) {
        std::printf("%-*s %8d x %12.1f us\n", name_width, name, iterations, per / 1000.0);
    } else {
        std::printf("%-*s %8d x %12.1f ns\n", name_width, name, iterations, per);
    }
}

inline int fail(const char* what) {
    std::fprintf(stderr, "bench: %s failed: %s\n", what, std::strerror(errno));
    return 1;
}

}  // namespace orbiconf::bench
