#pragma once

#include <string>

#include "files/file_ops.hpp"

namespace orbiconf::files {

enum class Recovery {
    nothing,      // nothing to do, or only leftovers removed (stale temporaries, a torn
                  // journal, a creation undone or found whole)
    rolled_back,  // a save cut short was undone: the file holds its old bytes again
    busy,         // a live run holds a journal beside the file: it is being written
    failed,       // a journal could not be undone; it stays for the next look
};

// What a killed save or creation left beside a data file, put right before the file is
// loaded or a creation looks at its name (matched without regard to case): a whole journal
// of a save puts the old bytes back, one of a creation removes the new file unless it holds
// every byte it was to hold, a torn one is removed (its file was not yet touched), and the
// program's temporaries of that name are removed. Only what no live run holds is touched:
// a journal or temporary whose lock (flock) can be taken. Where the file system has no
// locks, one whose last change is more than a minute old is taken as left by a killed run,
// since a save writes and removes its journal within the same moment.
[[nodiscard]] Recovery recover_interrupted_writes(FileOps& files, const std::string& name);

}  // namespace orbiconf::files
