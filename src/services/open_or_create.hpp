#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "services/context.hpp"
#include "services/current_file.hpp"

namespace orbiconf::services {

// How an editor makes a new data file from the reference file of its kind. The editor
// that owns the format states the layout; these services only read, shape and create.
struct CreationRecipe {
    const char* reference_file = "";   // in the current directory, matched without regard to case
    const char* reference_shown = "";  // the reference as messages name it
    std::size_t copy_size = 0;         // at most this many bytes are read from the reference
    // Pieces that must each be read whole, in order (they add up to copy_size); a short one
    // fails the copy and the rest is not read. Empty: a single read of up to copy_size bytes
    // where only an error fails, a shorter reference being copied whole.
    std::vector<std::size_t> whole_pieces;
    // Puts the new file's own values into the copy, given as copy_size bytes (zeros past
    // what was read); the copy is then cut to the bytes read. Empty: the copy as read.
    std::function<void(std::vector<std::uint8_t>&)> shape;
};

// What the opening step leaves an editor run: a file for its loader, a read-only file to be
// looked at (already said so), or the end of the run (creation declined, or a creation that
// failed: each already shown and acknowledged).
enum class Opening { file_ready, read_only, run_ends };

// Opens the current file for its load, once what a cut save or creation left is put right
// (as open_for_load): file_ready, with *loaded (when given) saying how the opening went
// (opened: open, locked and read into the current file; busy or failed: for the caller to
// report after its title). A read-only file is said to be so at (18, 1). Any other file
// that does not open is offered at (18, 1) for creation from the recipe, and a new one is
// then opened the same way. A journal a live run holds ends the run, said at (18, 1).
[[nodiscard]] Opening open_or_create(Context& context, const CreationRecipe& recipe,
                                     OpenOutcome* loaded = nullptr);

// Creates the current file from the recipe's reference; every failure is shown at (18, 1)
// and acknowledged. A new file appears only complete: a creation that fails part way
// leaves no file behind.
[[nodiscard]] Opening create_from_reference(Context& context, const CreationRecipe& recipe);

}  // namespace orbiconf::services
