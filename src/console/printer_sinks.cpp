#include "console/printer_sinks.hpp"

namespace orbiconf::console {

SystemPrinter::SystemPrinter(std::string destination) : destination_(std::move(destination)) {}
SystemPrinter::~SystemPrinter() = default;
void SystemPrinter::begin() {}
void SystemPrinter::write(const char*, std::size_t) {}
bool SystemPrinter::finish() { return false; }

}  // namespace orbiconf::console
