/*
 * Frames each printout around the virtual open, write and close calls, with failed_ carrying a
 * fault from any of them to the result of end_printout().
 */
#include "platform/destination_printer.hpp"

#include <utility>

namespace orbiconf::platform {

DestinationPrinter::DestinationPrinter(std::string destination)
    : destination_(std::move(destination)) {}

bool DestinationPrinter::is_command() const {
    return !destination_.empty() && destination_[0] == '|';
}

void DestinationPrinter::begin() {
    end_printout();
    // Reset between the two calls: closing the previous printout may set it, and so may opening
    // the new one.
    failed_ = false;
    open_printout();
}

void DestinationPrinter::write(const char* data, std::size_t size) {
    if (failed_ || size == 0) return;
    if (!write_printout(data, size)) failed_ = true;
}

bool DestinationPrinter::end_printout() {
    if (!close_printout()) failed_ = true;
    return !failed_;
}

}  // namespace orbiconf::platform
