#pragma once

#include <string>

#include "network/network_config.hpp"

namespace orbiconf::network {

// A network file's values one per line (each ending in LF), in code page 437, each after
// the label its page gives it: the return file, the printers, the spool disk, the title
// page and form feed, each ORBICLASSE disk with its drive and type, then the declared
// signature count and each listed signature's file and bytes. The network file has no
// printout of its own; this is what --print writes for it.
std::string network_listing(const NetworkConfig& config, const SignatureRecords& signatures);

}  // namespace orbiconf::network
