#pragma once

#include <string>

#include "console/console.hpp"
#include "services/context.hpp"
#include "services/current_file.hpp"

namespace orbiconf::services {

// Matches the name without regard to case and opens that file for reading only, for a run
// that only looks at it: never locked (a lock is for writers), its bytes in the current
// file, which is marked read-only. failed when it does not open or cannot be read.
[[nodiscard]] OpenOutcome open_current_file_to_look(Context& context, const std::string& name);

// Marks the current file read-only for the screens while it lives, and writable again after.
class ConsultationScope {
public:
    explicit ConsultationScope(CurrentFile& file) : file_(file) { file_.read_only = true; }
    ~ConsultationScope() { file_.read_only = false; }
    ConsultationScope(const ConsultationScope&) = delete;
    ConsultationScope& operator=(const ConsultationScope&) = delete;
    ConsultationScope(ConsultationScope&&) = delete;
    ConsultationScope& operator=(ConsultationScope&&) = delete;

private:
    CurrentFile& file_;
};

// Where a save says "mis à jour", on a clear screen: that nothing was written, then a key.
void report_consultation_end(console::Console& console, const char* name);

}  // namespace orbiconf::services
