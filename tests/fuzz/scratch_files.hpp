#pragma once

#include <string>
#include <vector>

#include "samples.hpp"
#include "support/memory_file_ops.hpp"

namespace orbiconf::fuzzing {

// The scratch directory of every target: the only place a file may be written.
inline constexpr const char* kScratch = "/scratch";

// A memory file system whose current directory is the scratch directory, holding the
// sample files of the demonstration.
inline void put_samples(testing::MemoryFileOps& files) {
    files.put_file("printer.sys", samples::printer_file().data());
    files.put_file("oc3.dat", samples::network_file().data());
    files.put_file("xmenu.mo5", samples::menu_file(false).data());
    files.put_file("xmenu.to7", samples::menu_file(true).data());
}

// True when every path changed lies inside the scratch directory.
inline bool changes_stay_in_scratch(const testing::MemoryFileOps& files) {
    const std::string inside = std::string(kScratch) + "/";
    for (const std::string& path : files.changed_paths()) {
        if (path.compare(0, inside.size(), inside) != 0) return false;
    }
    return true;
}

}  // namespace orbiconf::fuzzing
