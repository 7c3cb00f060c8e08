/*
 * Clears the way for a load: interrupted writes are dealt with first, and only then is the data
 * file opened.
 */
#include "services/load_recovery.hpp"

#include "files/interrupted_writes.hpp"
#include "services/file_messages.hpp"

namespace orbiconf::services {

OpenOutcome recover_for_load(Context& context, const std::string& name) {
    switch (files::recover_interrupted_writes(context.files, name).outcome) {
        // A save that was undone leaves a file fit to open, so after its message this ends as
        // opened, just as when there was nothing to recover.
        case files::Recovery::rolled_back:
            report_interrupted_save(context, name.c_str());
            break;
        case files::Recovery::busy:
            return OpenOutcome::busy;
        case files::Recovery::failed:
            return OpenOutcome::failed;
        case files::Recovery::needs_repair:
            return OpenOutcome::needs_repair;
        case files::Recovery::nothing:
            break;
    }
    return OpenOutcome::opened;
}

OpenOutcome open_for_load(Context& context, const std::string& name) {
    const OpenOutcome recovered = recover_for_load(context, name);
    // Recovery has to come before the open, which copies the file's bytes into the current file:
    // the other way round, a half-done save would be loaded.
    if (recovered != OpenOutcome::opened) return recovered;
    return open_current_file(context, name);
}

}  // namespace orbiconf::services
