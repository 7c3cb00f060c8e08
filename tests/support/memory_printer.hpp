#pragma once

#include <string>
#include <vector>

#include "platform/printer_sink.hpp"

namespace orbiconf::testing {

// A printer that keeps every byte it receives; can be told to refuse the printout.
class MemoryPrinter : public platform::PrinterSink {
public:
    void begin() override { ++printouts; }
    void write(const char* data, std::size_t size) override {
        bytes.append(data, size);
        pieces.emplace_back(data, size);
    }
    bool finish() override { return !fail; }
    std::string destination() const override { return "MEMOIRE"; }

    std::string bytes;
    std::vector<std::string> pieces;  // each write as it was handed over
    int printouts = 0;
    bool fail = false;
};

}  // namespace orbiconf::testing
