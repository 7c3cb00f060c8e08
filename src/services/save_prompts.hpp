#pragma once

#include "console/console.hpp"
#include "services/current_file.hpp"

namespace orbiconf::services {

// The validation question of every save flow at (10, 1), the file's name in reverse video;
// the cursor is left after it for the answer.
void show_validation_question(console::Console& console, const char* name);

// The answer to the validation question: O writes, N leaves without writing, Esc goes back
// to the screen the question came from, every change kept.
enum class Validation { write, discard, back };

// Waits for O, N or Esc (beeping at anything else); O and N are echoed.
[[nodiscard]] Validation ask_validation(console::Console& console);

// How a save message writes the file's name: formatted in, so that the line feed after
// "mis à jour" goes to the start of the next row, or as a fixed text of the editor's, whose
// line feed keeps the column (the printer editor's).
enum class NameStyle { formatted, fixed_text };

// The message of a save flow's write at (10, 1), where a question about a file changed on
// disk may have moved the cursor from: "%s mis à jour", "%s : rien n'a été écrit" when the
// replacement was declined, or the failure, then a key.
void report_save_outcome(console::Console& console, const char* name, SaveOutcome outcome,
                         NameStyle style);

// Where a save says "mis à jour", on a clear screen: that the file was only looked at and
// nothing was written, then a key.
void report_consultation_end(console::Console& console, const char* name);

// The question of a save that finds the file changed on disk since its load, at (12, 1):
// true when the user answers that it may be replaced.
[[nodiscard]] bool ask_to_replace_changed_file(console::Console& console);

}  // namespace orbiconf::services
