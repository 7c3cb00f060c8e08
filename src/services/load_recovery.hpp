#pragma once

#include <string>

#include "services/context.hpp"
#include "services/current_file.hpp"

namespace orbiconf::services {

// Puts right what a killed save or creation left for a data file: opened when the file may
// now be opened (a save cut short was rolled back and said so at (13, 1), then a key), busy
// while a live run holds a journal of it, needs_repair for a journal that could not be read
// on a volume turned read-only, failed when a journal cannot be undone (it stays).
[[nodiscard]] OpenOutcome recover_for_load(Context& context, const std::string& name);

// Opens a data file for its load (as open_current_file) once what a killed save or creation
// left beside it is put right: a save cut short is rolled back and said so at (13, 1), then
// a key. Busy while a live run holds a journal beside it; failed when a journal cannot be
// undone (it stays for the next look).
[[nodiscard]] OpenOutcome open_for_load(Context& context, const std::string& name);

}  // namespace orbiconf::services
