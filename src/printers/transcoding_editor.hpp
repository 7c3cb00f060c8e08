#pragma once

#include "shell/session.hpp"

namespace orbiconf::printers {

// The whole transcoding editor for one printer: the rebuilt table ends in its working table.
void edit_transcoding_table(shell::Session& session, int printer);
void expand_table(shell::Session& session, int printer);
void compact_table(shell::Session& session, int printer);
void transcoding_page_loop(shell::Session& session, int printer);
void modify_page(shell::Session& session, int page);
// Draws a slot at the cursor.
void show_slot(shell::Session& session, int slot);
void recount_slot(shell::Session& session, int slot);

}  // namespace orbiconf::printers
