#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/faulty_file_ops.hpp"

namespace orbiconf::testing {

// One way the disk or the system can let a save or a creation down.
struct InjectedFailure {
    const char* name;
    std::function<void(FaultyFileOps&)> arm;
    // What a save, and a creation, must then do: complete (the fault is worked around, as a
    // short write is, or the failing call is not one it makes), or fail with the file as
    // before (no file, for a creation).
    bool save_completes;
    bool create_completes;
};

// The failures every save and every creation is run against.
inline std::vector<InjectedFailure> injected_failures() {
    using Op = FaultyFileOps::Op;
    using F = FaultyFileOps;
    return {
        {"ENOSPC on every write", [](F& f) { f.fail_calls_from(Op::write, 1, ENOSPC); }, false,
         false},
        {"ENOSYS on a write", [](F& f) { f.fail_call(Op::write, 1, ENOSYS); }, false, false},
        {"EIO on fsync", [](F& f) { f.fail_calls_from(Op::fsync, 1, EIO); }, false, false},
        {"short writes (7 bytes a call)", [](F& f) { f.limit_transfers(7); }, true, true},
        {"a short write, then ENOSPC",
         [](F& f) {
             f.limit_transfers(7);
             f.fail_calls_from(Op::write, 2, ENOSPC);
         },
         false, false},
        {"EIO on every close", [](F& f) { f.fail_calls_from(Op::close, 1, EIO); }, false, false},
        {"EIO on rename", [](F& f) { f.fail_calls_from(Op::rename, 1, EIO); }, false, true},
        {"EIO on a rename without replacing",
         [](F& f) { f.fail_calls_from(Op::rename_noreplace, 1, EIO); }, true, false},
        {"EINVAL on a rename without replacing (link instead)",
         [](F& f) { f.fail_calls_from(Op::rename_noreplace, 1, EINVAL); }, true, true},
        {"EIO creating the temporary", [](F& f) { f.fail_matching(Op::open, ".orbiconf-", EIO); },
         false, false},
        {"ENOSPC creating the temporary and the journal (no room: the save fails whole)",
         [](F& f) { f.fail_matching(Op::open, ".orbiconf-", ENOSPC); }, false, false},
        {"EIO on fchmod", [](F& f) { f.fail_calls_from(Op::fchmod, 1, EIO); }, false, true},
    };
}

// Prints one row of the table of outcomes when ORBICONF_FAULT_TABLE is set, so that the
// table can be read off a test run.
inline void report_outcome(const std::string& path, const char* failure,
                           const std::string& outcome) {
    if (std::getenv("ORBICONF_FAULT_TABLE") == nullptr) return;
    std::printf("| %s | %s | %s |\n", path.c_str(), failure, outcome.c_str());
}

// A save's outcome for that table: saved or not, the file whole (as before or with the new
// bytes) or damaged, and whether a temporary was left beside it (`entries` in the directory).
inline std::string save_outcome_text(bool saved, bool whole, bool as_before, std::size_t entries) {
    return std::string(saved ? "saved" : "failure message") +
           (whole ? (as_before ? ", file as before" : ", new bytes in place") : ", FILE DAMAGED") +
           (entries == 1 ? ", no temporary" : ", TEMPORARY LEFT");
}

}  // namespace orbiconf::testing
