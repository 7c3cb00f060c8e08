#pragma once

#include "console/console.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"

namespace orbiconf::services {

// The message of a run whose file could not be loaded, then a key.
void report_missing_file(Context& context);

// "Fichier en cours de modification sur un autre terminal" at (18, 1), then a key.
void report_busy_file(Context& context);

// "%s : modification interrompue annulée" at (13, 1), where loads report their failures,
// then a key: a save cut short was undone at the load.
void report_interrupted_save(Context& context, const char* shown_name);

// At (18, 1), the row cleared: a creation refused on a FAT driver that gives new files no
// DOS name, and the way out; then a key.
void report_creation_without_dos_names(console::Console& console);

// "Fichier %s en lecture seule : modification impossible" at (row, 1), then a key.
void report_read_only_file(console::Console& console, int row, const char* shown_name);

// At (row, 1): the file's journal could not be read back and its disk has turned
// read-only; the way out is a check of the disk, named for this system. Then a key.
void report_volume_to_repair(Context& context, int row, const char* shown_name);

// The message of a load that failed (busy, read-only or defective), then a key; the caller
// has drawn its title again, which shows the file as shown_name.
void report_failed_load(Context& context, OpenOutcome outcome, const char* shown_name);

}  // namespace orbiconf::services
