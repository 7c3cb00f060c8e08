#pragma once

#include <string>

#include "console/printer_sink.hpp"

namespace orbiconf::console {

// The printer as the --printer option names it: "|COMMAND" pipes each printout to
// /bin/sh -c COMMAND, anything else is a file each printout is appended to.
class SystemPrinter : public PrinterSink {
public:
    explicit SystemPrinter(std::string destination);
    ~SystemPrinter() override;

    void begin() override;
    void write(const char* data, std::size_t size) override;
    bool finish() override;
    std::string destination() const override { return destination_; }

private:
    std::string destination_;
    int fd_ = -1;
    int child_ = -1;
    bool failed_ = false;
};

}  // namespace orbiconf::console
