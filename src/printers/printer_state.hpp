#pragma once

#include "printers/printer_config.hpp"

namespace orbiconf::printers {

// What the printer editor keeps between its screens and from one run to the next.
struct PrinterState {
    PrinterConfig config;
    PendingPrinter pending;
    TranscodingGrid grid;
};

}  // namespace orbiconf::printers
