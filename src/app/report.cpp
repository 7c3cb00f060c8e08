#include "app/report.hpp"

#include <cstdint>
#include <memory>

#include "app/report_file_reader.hpp"
#include "app/session.hpp"
#include "console/console.hpp"
#include "console/cp437.hpp"
#include "printers/printer_editor.hpp"
#include "printers/printer_file.hpp"

namespace orbiconf::app {
namespace {

constexpr const char* kNotLoaded = "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT";

// No terminal: nothing drawn is shown, and a key asked for ends the report.
class DiscardingTerminal : public console::TerminalIo {
public:
    console::ReadResult read(std::uint8_t*, std::size_t, int) override {
        return {console::ReadStatus::closed, 0};
    }
    bool write(const char*, std::size_t) override { return true; }
    std::int64_t now_ms() override { return 0; }
};

// Keeps every printout byte.
class CollectingPrinter : public console::PrinterSink {
public:
    void begin() override {}
    void write(const char* data, std::size_t size) override { bytes.append(data, size); }
    bool finish() override { return true; }
    std::string destination() const override { return "sortie standard"; }

    std::string bytes;
};

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_extension(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = base.rfind('.');
    std::string extension;
    if (dot == std::string_view::npos) return extension;
    for (char c : base.substr(dot + 1)) extension.push_back(upper(c));
    return extension;
}

// Everything a loader and a printout need, with no terminal and no writable file.
struct ReportSession {
    explicit ReportSession(const std::string& path)
        : files(path),
          console(terminal, printer),
          session(std::make_unique<Session>(console, files)) {}

    DiscardingTerminal terminal;
    CollectingPrinter printer;
    ReportFileReader files;
    console::Console console;
    std::unique_ptr<Session> session;
};

bool report_printer_file(ReportSession& report) {
    Session& session = *report.session;
    if (printers::load_printer_file(session.shell, session.printers) !=
        shell::LoadOutcome::loaded) {
        return false;
    }
    printers::unpack_tables(session.printers.config);
    printers::print_printer_file(session.shell, session.printers);
    return true;
}

}  // namespace

ReportKind report_kind(std::string_view path) {
    const std::string extension = upper_extension(path);
    if (extension == "MO5" || extension == "TO7") return ReportKind::menu_file;
    if (extension == "DAT") return ReportKind::network_file;
    return ReportKind::printer_file;
}

std::string printout_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == '\n' || byte == '\r' || byte == '\f' || byte == '\t') {
            out.push_back(c);
        } else {
            console::append_utf8(out, console::cp437_to_unicode(byte));
        }
    }
    return out;
}

Report make_report(const std::string& path) {
    Report report;
    ReportSession session(path);
    bool loaded = false;
    try {
        switch (report_kind(path)) {
            case ReportKind::printer_file:
                loaded = report_printer_file(session);
                break;
            case ReportKind::menu_file:
            case ReportKind::network_file:
                loaded = false;
                break;
        }
    } catch (const console::InputClosed&) {
        loaded = false;  // a loader that waited for a key: nothing sound to print
    }
    if (!loaded) {
        report.error = path + " : " + kNotLoaded;
        return report;
    }
    report.loaded = true;
    report.text = printout_to_utf8(session.printer.bytes);
    return report;
}

}  // namespace orbiconf::app
