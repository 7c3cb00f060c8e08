// Power cuts at every call of a run, and the next run on what each leaves.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/power_loss_file_ops.hpp"

namespace orbiconf::testing {

// The server's disk as every sweep starts it: /server, of the personality under test (a FAT
// volume shows its serial number), mounted on the host's own journaled file system, which
// holds the user's state directory.
class ServerDisk : public PowerLossFileOps {
public:
    static constexpr const char* kStateDirectory = "/home/user/.local/state/orbiconf";

    explicit ServerDisk(const MemoryFileOps::Personality& personality)
        : PowerLossFileOps("/server") {
        mount("/server", personality);
        if (personality.family != files::FileSystemFamily::other) {
            set_fat_volume(0x1C2D3E4F, "/server");
        }
        std::string path;
        for (const char* part : {"/home", "/user", "/.local", "/state", "/orbiconf"}) {
            path += part;
            make_directory(path, 0700);
        }
        set_state_directory(kStateDirectory);
    }
};

// One run to cut: the disk before it, the run, and what the next run must find.
struct PowerLossScenario {
    std::string name;
    MemoryFileOps::Personality personality;
    std::function<void(PowerLossFileOps&)> set_up;  // the fixture (on the disk at once)
    // The run the power cut stops; true when it said its change was made (the change must
    // then survive the cut).
    std::function<bool(PowerLossFileOps&)> run;
    // The next run on what the cut left, told whether the run said its change was made:
    // recovery, load and the checks (gtest expectations).
    std::function<void(PowerLossFileOps&, bool said_done)> next_run;
};

struct SweepFigures {
    int cuts = 0;       // calls cut at, the end of the run included
    int next_runs = 0;  // endings checked by a next run
    int failed = 0;     // next runs with a failed expectation
};

// Each way the pending changes of a cut can end: all of them for a few changes, else the
// seeds (0 to 3 give each fate to every change, the rest draw them).
inline std::vector<std::vector<PowerLossFileOps::Fate>> endings(std::size_t pending,
                                                                std::uint32_t seeds) {
    if (pending <= 2) return PowerLossFileOps::every_fate_combination(pending);
    std::vector<std::vector<PowerLossFileOps::Fate>> all;
    for (std::uint32_t seed = 0; seed < seeds; ++seed) {
        all.push_back(PowerLossFileOps::fates_for_seed(seed, pending));
    }
    return all;
}

inline std::string describe_ending(const std::vector<std::string>& pending,
                                   const std::vector<PowerLossFileOps::Fate>& fates) {
    std::string text;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        text += "\n    " + pending[i] + ": " + PowerLossFileOps::fate_name(fates[i]);
    }
    return text.empty() ? " nothing pending" : text;
}

// Cuts scenario.run at each of its calls and once it is over, and runs next_run on each
// ending of each cut. A cut that leaves the same disk as the one before is not checked
// again. After max_failures next runs that failed, the rest of the sweep is skipped (one
// fault shows at many cuts).
inline SweepFigures sweep_power_cuts(const PowerLossScenario& scenario, std::uint32_t seeds = 16,
                                     int max_failures = 25) {
    SweepFigures figures;
    ServerDisk probe(scenario.personality);
    scenario.set_up(probe);
    const int before_run = probe.calls();
    scenario.run(probe);
    const int calls = probe.calls() - before_run;
    std::uint64_t previous_events = 0;
    bool previous_said_done = false;
    for (int k = 1; k <= calls + 1 && figures.failed < max_failures; ++k) {
        ServerDisk disk(scenario.personality);
        scenario.set_up(disk);
        disk.crash_at_call(disk.calls() + k);
        const bool said_done = scenario.run(disk);
        ++figures.cuts;
        if (k > 1 && disk.events() == previous_events && said_done == previous_said_done) {
            continue;
        }
        previous_events = disk.events();
        previous_said_done = said_done;
        const std::vector<std::string> pending = disk.pending();
        for (const auto& fates : endings(pending.size(), seeds)) {
            SCOPED_TRACE(scenario.name + " on " + scenario.personality.name + ", cut at call " +
                         std::to_string(k) + " of " + std::to_string(calls) + " (" +
                         (k > calls ? "after the run" : disk.crashing_call()) + ")" +
                         (said_done ? ", said done" : "") +
                         ", pending:" + describe_ending(pending, fates));
            const auto next = disk.after_power_loss(fates);
            // HasFailure() stays true after the first one: count this run's own results.
            const int failures_before = ::testing::UnitTest::GetInstance()
                                            ->current_test_info()
                                            ->result()
                                            ->total_part_count();
            scenario.next_run(*next, said_done);
            ++figures.next_runs;
            const auto* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
            bool failed_now = false;
            for (int i = failures_before; i < result->total_part_count(); ++i) {
                failed_now = failed_now || result->GetTestPartResult(i).failed();
            }
            if (failed_now && ++figures.failed >= max_failures) break;
        }
    }
    return figures;
}

// The regular files of a file system, by absolute path: what a next run must find, with
// the directories left out (they may stay, wherever the program keeps its own files).
inline std::vector<std::string> regular_files(const MemoryFileOps& files) {
    std::vector<std::string> found;
    for (const std::string& path : files.all_paths()) {
        if (files.contents(path).has_value()) found.push_back(path);
    }
    return found;
}

}  // namespace orbiconf::testing
