#pragma once

#include <cstddef>
#include <string>

namespace orbiconf::platform {

// Where printouts go. One printout is begin(), any number of write(), then finish().
class PrinterSink {
public:
    PrinterSink() = default;
    virtual ~PrinterSink() = default;
    // Used through references only: never copied or moved, so never sliced.
    PrinterSink(const PrinterSink&) = delete;
    PrinterSink& operator=(const PrinterSink&) = delete;
    PrinterSink(PrinterSink&&) = delete;
    PrinterSink& operator=(PrinterSink&&) = delete;

    virtual void begin() = 0;
    virtual void write(const char* data, std::size_t size) = 0;
    // True when every byte of the printout was delivered.
    virtual bool finish() = 0;
    // The destination as shown in the failure message.
    virtual std::string destination() const = 0;
};

}  // namespace orbiconf::platform
