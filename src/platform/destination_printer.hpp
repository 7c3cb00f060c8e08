#pragma once

#include <cstddef>
#include <string>

#include "platform/printer_sink.hpp"

namespace orbiconf::platform {

// What the printers of every system share: the destination as the --printer option names
// it ("|COMMAND" is a command to pipe to, the rest is each system's to say), one printout
// at a time, and a fault that lasts to the end of its printout. Each system opens, writes
// and closes its own way.
class DestinationPrinter : public PrinterSink {
public:
    void begin() final;
    void write(const char* data, std::size_t size) final;
    bool finish() final { return end_printout(); }
    std::string destination() const final { return destination_; }

protected:
    explicit DestinationPrinter(std::string destination);

    [[nodiscard]] bool is_command() const;
    // What follows the "|" of a command.
    [[nodiscard]] std::string command() const { return destination_.substr(1); }
    // The printout will not be delivered: nothing more is written to it.
    void fail() { failed_ = true; }
    // Ends the open printout, if any; true when all of it was delivered. Each system's
    // destructor calls it, so that a printout left open is still delivered.
    bool end_printout();

private:
    // Opens the destination for a new printout; fail() when it does not open.
    virtual void open_printout() = 0;
    // Hands bytes of the open printout over; false when they were not delivered.
    virtual bool write_printout(const char* data, std::size_t size) = 0;
    // Closes what is open; false when the printout was not delivered whole.
    virtual bool close_printout() = 0;

    std::string destination_;
    bool failed_ = false;
};

}  // namespace orbiconf::platform
