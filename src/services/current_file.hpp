#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "services/context.hpp"

namespace orbiconf::services {

// What opening a data file for an editor run gives, and then its load.
enum class OpenOutcome {
    opened,     // open for reading and writing, locked, its bytes in current_file.loaded
    failed,     // missing, not a regular file, unreadable, or (loaded) not of its format
    read_only,  // a regular file whose owner-write bit is clear
    busy,       // another run holds its lock
    // its journal could not be read back and its volume has turned read-only: the disk
    // must be checked (fsck.vfat -a, chkdsk /f) before the file can be written
    needs_repair,
};

// Matches the name without regard to case and opens that file for the rest of the run:
// the handle, the lock and a copy of its bytes go into the current file.
[[nodiscard]] OpenOutcome open_current_file(Context& context, const std::string& name);

// Matches the name without regard to case and opens that file for reading only, for a run
// that only looks at it: never locked (a lock is for writers), its bytes in the current
// file. failed when it does not open or cannot be read.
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

enum class SaveOutcome {
    saved,
    failed,    // nothing or, after the rename, only the directory sync failed
    declined,  // changed on disk since the load and the user would not replace it
};

// A save's outcome and, for one that failed, the errno of the call that failed it.
struct SaveReport {
    SaveOutcome outcome = SaveOutcome::failed;
    int error = 0;
    // Read as its outcome wherever only that counts.
    operator SaveOutcome() const { return outcome; }  // NOLINT(google-explicit-constructor)
};

// Whether a file that another program changed since its load may be replaced.
using ReplaceChangedFile = bool (*)(Context& context);

// Writes a region of the current file safely. When another program changed the file since
// it was loaded, first asks may_replace whether to replace it.
[[nodiscard]] SaveReport save_current_file(Context& context, std::size_t offset,
                                           const std::uint8_t* bytes, std::size_t size,
                                           ReplaceChangedFile may_replace);

// Closes the current file's handle, if any, which also releases its lock; the outcome is
// not reported.
void close_current_file(Context& context);

// Closes the current file however an editor's run ends, end of input included.
class CloseCurrentFileAtEnd {
public:
    explicit CloseCurrentFileAtEnd(Context& context) : context_(context) {}
    ~CloseCurrentFileAtEnd() { close_current_file(context_); }
    CloseCurrentFileAtEnd(const CloseCurrentFileAtEnd&) = delete;
    CloseCurrentFileAtEnd& operator=(const CloseCurrentFileAtEnd&) = delete;
    CloseCurrentFileAtEnd(CloseCurrentFileAtEnd&&) = delete;
    CloseCurrentFileAtEnd& operator=(CloseCurrentFileAtEnd&&) = delete;

private:
    Context& context_;
};

}  // namespace orbiconf::services
