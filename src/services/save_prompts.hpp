#pragma once

#include "console/console.hpp"
#include "services/current_file.hpp"

namespace orbiconf::services {

// The validation question of every save flow at (10, 1), the file's name in reverse video;
// the cursor is left after it for the answer.
void show_validation_question(console::Console& console, const char* name);

// The message of a save flow's write at (10, 1), where a question about a file changed on
// disk may have moved the cursor from: "%s mis à jour", "%s : rien n'a été écrit" when the
// replacement was declined, or the failure, then a key.
void report_save_outcome(console::Console& console, const char* name, SaveOutcome outcome);

// The question of a save that finds the file changed on disk since its load, at (12, 1):
// true when the user answers that it may be replaced.
[[nodiscard]] bool ask_to_replace_changed_file(console::Console& console);

}  // namespace orbiconf::services
