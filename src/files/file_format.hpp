#pragma once

#include <cstddef>

namespace orbiconf::files {

// The bytes of a data file that its editor's save writes, from offset on; every byte outside
// them stays as it was.
struct FileRegion {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// What the parse of a data file's bytes gives: the editor's model filled from them, or why
// not (the model is then left as it was).
enum class ParseResult {
    parsed,
    too_short,        // fewer bytes than the format's fixed part
    wrong_marker,     // the bytes that mark the format hold something else
    count_too_large,  // more entries counted than the file has room for
    unsound_table,    // a table that cannot be walked inside its area
};

}  // namespace orbiconf::files
