#pragma once

#include <string>

namespace orbiconf::testing {

// What a run of the program from its menu, on the reference files in a fresh directory, fed
// keys until they run out, wrote on the terminal and left in the files.
struct ReferenceRun {
    std::string output;
    std::string menu_file, network_file, printer_file;
};

ReferenceRun run_on_reference_files(const std::string& keys);

}  // namespace orbiconf::testing
