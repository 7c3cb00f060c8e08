#include "app/report.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "app/report_file_reader.hpp"
#include "app/session.hpp"
#include "console/console.hpp"
#include "entries/label_printout.hpp"
#include "entries/menu_file.hpp"
#include "lists/file_reference.hpp"
#include "network/network_config.hpp"
#include "network/network_file.hpp"
#include "network/network_page.hpp"
#include "platform/cp437.hpp"
#include "printers/printer_editor.hpp"
#include "printers/printer_file.hpp"

namespace orbiconf::app {
namespace {

constexpr const char* kNotLoaded = "FICHIER ABSENT OU DEFECTUEUX DANS LE REPERTOIRE COURANT";

// No terminal: nothing drawn is shown, and a key asked for ends the report.
class DiscardingTerminal : public platform::TerminalIo {
public:
    platform::ReadResult read(std::uint8_t*, std::size_t, int) override {
        return {platform::ReadStatus::closed, 0};
    }
    bool write(const char*, std::size_t) override { return true; }
    std::int64_t now_ms() override { return 0; }
};

// Keeps every printout byte.
class CollectingPrinter : public platform::PrinterSink {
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

// The file's name without its directories, as the runs show it.
std::string base_name(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return path.substr(slash == std::string::npos ? 0 : slash + 1);
}

bool report_menu_file(ReportSession& report, const std::string& path) {
    Session& session = *report.session;
    prepare_label_run(session, base_name(path).c_str());
    if (entries::load_menu_file(session.shell, session.labels) != shell::LoadOutcome::loaded) {
        return false;
    }
    entries::print_menu_file(session.shell.console, session.labels);
    return true;
}

// The network file's values, one per line, each under the label its screen gives it.
class NetworkLines {
public:
    void line(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char text[256];
        va_list args;
        va_start(args, format);
        const int length = std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (length > 0)
            bytes.append(text, std::min(static_cast<std::size_t>(length), sizeof text - 1));
        bytes += '\n';
    }

    std::string bytes;
};

const char* yes_no(bool yes) {
    return yes ? "oui" : "non";
}

const char* drive_type_name(network::DriveCode code) {
    switch (code.type()) {
        case network::DriveType::none:
            return "NUL";
        case network::DriveType::floppy:
            return "SOUPLE";
        case network::DriveType::hard:
            return "DUR";
        case network::DriveType::ram:
            return "RAM";
    }
    return "";
}

// The network page's settings: return file, printers, spool, title page, form feed, disks.
void settings_lines(NetworkLines& out, const network::NetworkConfig& config) {
    // The return name as the page shows it, up to 8 characters, without its padding.
    std::string name(reinterpret_cast<const char*>(config.return_name()),
                     network::NetworkConfig::kReturnNameSize);
    name = name.substr(0, name.find('\0'));
    out.line("Fichier RETOUR au SYSTEME : %c:%s", lists::stored_digit_char(config.return_disk()),
             name.c_str());
    for (int printer = 0; printer < network::kPrinterPorts; ++printer) {
        out.line(
            "Imprimantes connect\x82"
            "es :%d= %s",
            printer, yes_no(config.printer_connected(printer) == 1));
    }
    out.line("Disque SPOOL (0-9) : %c", lists::stored_digit_char(config.spool_disk()));
    out.line("Titre sur une page : %s", yes_no(!config.no_title_page()));
    out.line("Saut de page : %s", yes_no(!config.no_form_feed()));
    for (int disk = 0; disk < network::kDiskCount; ++disk) {
        const network::DriveCode code{config.disk_map(disk)};
        out.line("ORBICLASSE: %d MS/DOS: %c %s", disk, network::drive_letter(code.code),
                 drive_type_name(code));
    }
}

// The declared count, then each signature's file and bytes.
void signature_lines(NetworkLines& out, const network::NetworkConfig& config,
                     const network::SignatureRecords& signatures) {
    const int count = network::listed_signatures(config);
    out.line(
        "%d signature(s) d\x82"
        "clar\x82"
        "e(s).",
        config.signature_count());
    for (int n = 1; n <= count; ++n) {
        const auto& record = signatures[static_cast<std::size_t>(n - 1)].bytes;
        out.line("%2d Fichier  : %c:%-.8s.%-.3s", n, lists::drive_char(record),
                 lists::field_text(record, network::SignatureEntry::kFileNameOffset,
                                   network::SignatureEntry::kFileNameSize)
                     .c_str(),
                 lists::field_text(record, network::SignatureEntry::kFileExtOffset,
                                   network::SignatureEntry::kFileExtSize)
                     .c_str());
        std::string signature;
        char cell[8];
        for (std::size_t i = 0; i < network::SignatureEntry::kSignatureSize; ++i) {
            std::snprintf(cell, sizeof cell, " %2x", static_cast<unsigned>(record[i]));
            signature += cell;
        }
        out.line("%2d Signature:%s", n, signature.c_str());
    }
}

std::string network_lines(const network::NetworkConfig& config,
                          const network::SignatureRecords& signatures) {
    NetworkLines out;
    settings_lines(out, config);
    signature_lines(out, config, signatures);
    return out.bytes;
}

bool report_network_file(ReportSession& report, const std::string& path) {
    Session& session = *report.session;
    prepare_network_run(session, base_name(path).c_str());
    if (network::load_network_file(session.shell, session.network) != shell::LoadOutcome::loaded) {
        return false;
    }
    report.printer.bytes = network_lines(session.network.config, session.network.signatures);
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
            platform::append_utf8(out, platform::cp437_to_unicode(byte));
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
                loaded = report_menu_file(session, path);
                break;
            case ReportKind::network_file:
                loaded = report_network_file(session, path);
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
