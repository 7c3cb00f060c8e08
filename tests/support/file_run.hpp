// A test's data file in a scratch directory, and the session that works on it.
#pragma once

#include <string>

#include "services/current_file.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {

// A fresh scratch directory made current, holding one file, and a fresh session beside it
// (on the real file system, or the one given). The session's current file is closed when
// the run ends, whatever the test did, before the directory goes.
struct FileRun {
    FileRun(const std::string& path, const std::string& bytes, files::FileOps* file_ops = nullptr)
        : h(file_ops) {
        write_file(path, bytes);
    }
    ~FileRun() { services::close_current_file(h.context()); }
    FileRun(const FileRun&) = delete;
    FileRun& operator=(const FileRun&) = delete;
    FileRun(FileRun&&) = delete;
    FileRun& operator=(FileRun&&) = delete;

    ScopedTempDir dir;
    Harness h;
};

}  // namespace orbiconf::testing
