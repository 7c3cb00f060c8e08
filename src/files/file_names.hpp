#pragma once

#include <string>

#include "files/file_ops.hpp"

namespace orbiconf::files {

// Where a name's last component lives: the directory to list, the text to put back in
// front of a matched entry, and the component itself.
struct NameParts {
    std::string directory;
    std::string prefix;
    std::string base;
};

NameParts split_name(const std::string& name);

// Equal as MS-DOS compares names: ASCII letters without regard to case.
bool equal_ignoring_case(const std::string& a, const std::string& b);

// Whether a name's last component (base, alone) is one MS-DOS keeps for a device: AUX,
// CON, PRN, NUL, COM1 to COM4, LPT1 to LPT3 or CLOCK$, in any case, with or without an
// extension ("AUX.DAT"), spaces before the dot ignored as DOS ignores them. DOS opens the
// device for such a name, never a file, so none is ever created.
bool is_dos_device_name(const std::string& base);

// The name under which a file exists, matched as MS-DOS does, without regard to ASCII case:
// the exact name when it exists, else the entry of the same directory equal to it ignoring
// case (the first in byte order if several), else the name unchanged. Only the last
// component is matched, within the directory the name gives ("sub/PRINTER.SYS"); a drive
// prefix such as "A:" is part of a plain file name.
std::string match_file_name(FileOps& files, const std::string& name);

}  // namespace orbiconf::files
