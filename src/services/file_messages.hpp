#pragma once

#include "console/console.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"

namespace orbiconf::services {

// The message of a run whose file could not be loaded, then a key.
void report_missing_file(Context& context);

// "Fichier %s en lecture seule : modification impossible" at (row, 1), then a key.
void report_read_only_file(console::Console& console, int row, const char* shown_name);

// The message of a load that failed (busy, read-only or defective), then a key; the caller
// has drawn its title again, which shows the file as shown_name.
void report_failed_load(Context& context, OpenOutcome outcome, const char* shown_name);

}  // namespace orbiconf::services
