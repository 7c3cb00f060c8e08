#pragma once

#include <string>

#include "files/file_ops.hpp"

namespace orbiconf::files {

enum class Recovery {
    nothing,       // nothing to do, or only leftovers removed (stale temporaries, a torn
                   // journal, a creation undone or found whole)
    rolled_back,   // a save cut short was undone: the file holds its old bytes again
    busy,          // a live run holds a journal of the file, or the file itself
    failed,        // a journal could not be undone; it stays for the next look
    needs_repair,  // a journal could not be read back and the file's volume has turned
                   // read-only (the driver refused a cluster chain): only a check of the
                   // disk (fsck.vfat -a, chkdsk /f) makes it writable again
};

// A recovery's outcome and, for one that failed, the errno of the call that failed.
struct RecoveryReport {
    Recovery outcome = Recovery::nothing;
    int error = 0;
    bool operator==(Recovery other) const { return outcome == other; }
};

// What a killed save or creation left for a data file, put right before the file is loaded
// or a creation looks at its name (matched without regard to case): its journal, in the
// state directory under the file's identity or beside the file, and the program's
// temporaries beside it. A whole journal of a save puts the old bytes back, one of a
// creation removes the new file unless it holds every byte it was to hold; a journal that
// cannot be read back whole is removed (its file was not yet touched), and the
// temporaries are removed. Only what no live run holds is touched: a journal or temporary
// whose lock (flock) can be taken, for a file whose own lock can be taken. Where the file
// system has no locks, one whose last change is more than a minute old is taken as left
// by a killed run, since a save writes and removes its journal within the same moment.
[[nodiscard]] RecoveryReport recover_interrupted_writes(FileOps& files, const std::string& name);

}  // namespace orbiconf::files
