/*
 * Turns data files into the text that --print writes. For each path, write_reports calls
 * make_report, which reads the whole file, picks a parser from the extension, and converts the
 * resulting CP437 printout to UTF-8 lines. Failures travel as an empty optional up to make_report,
 * which makes them one message. Output and errors leave through the two callbacks, so nothing here
 * touches a stream directly.
 */
#include "app/report.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "files/file_handle.hpp"
#include "files/file_opening.hpp"
#include "files/file_reading.hpp"
#include "labels/label_table.hpp"
#include "labels/menu_file.hpp"
#include "labels/menu_printout.hpp"
#include "network/network_config.hpp"
#include "network/network_file.hpp"
#include "network/network_listing.hpp"
#include "platform/cp437.hpp"
#include "platform/path_syntax.hpp"
#include "platform/system.hpp"
#include "printers/printer_config.hpp"
#include "printers/printer_editor.hpp"
#include "printers/printer_file.hpp"

namespace orbiconf::app {
namespace {

constexpr const char* kNotLoaded = " : fichier absent ou défectueux";

// Folds ASCII letters only and so does not depend on the locale; other bytes pass unchanged.
char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper_extension(std::string_view path) {
    // The name after the system's separators: on Windows, C:\ORBI.V2\OC3 has no extension.
    const std::string base = platform::split_path(std::string(path)).name;
    // The last dot counts: "A.DAT.MO5" gives "MO5". A name without a dot, or ending in one, gives
    // an empty string.
    const std::size_t dot = base.rfind('.');
    std::string extension;
    if (dot == std::string::npos) return extension;
    for (char c : base.substr(dot + 1)) extension.push_back(upper(c));
    return extension;
}

// A file that cannot be opened and one that cannot be read both give nullopt. An empty vector is
// still a value, and it is left to the parser to judge it.
std::optional<std::vector<std::uint8_t>> read_file(files::FileOps& files, const std::string& path) {
    const int fd = files::open_read_only(files, path);
    if (fd < 0) return std::nullopt;
    files::FileHandle file(files, fd);
    std::vector<std::uint8_t> bytes;
    if (!files::read_whole_file(files, fd, bytes)) return std::nullopt;
    return bytes;
}

// Each kind's parse and printout, in CP437 bytes; nullopt when the file is defective.
std::optional<std::string> printer_text(const std::vector<std::uint8_t>& bytes) {
    auto config = std::make_unique<printers::PrinterConfig>();
    if (printers::PrinterCodec::parse(bytes, *config) != files::ParseResult::parsed) {
        return std::nullopt;
    }
    return printers::printer_printout(*config).bytes();
}

std::optional<std::string> menu_text(const std::vector<std::uint8_t>& bytes) {
    labels::LabelTable table;
    if (labels::MenuCodec::parse(bytes, table) != files::ParseResult::parsed) {
        return std::nullopt;
    }
    return labels::menu_printout(table).bytes();
}

std::optional<std::string> network_text(const std::vector<std::uint8_t>& bytes) {
    network::NetworkState state;
    if (network::NetworkCodec::parse(bytes, state) != files::ParseResult::parsed) {
        return std::nullopt;
    }
    return network::network_listing(state.config, state.signatures);
}

}  // namespace

ReportKind report_kind(std::string_view path) {
    const std::string extension = upper_extension(path);
    if (extension == "MO5" || extension == "TO7") return ReportKind::menu_file;
    if (extension == "DAT") return ReportKind::network_file;
    // The fallback is no error: a name such as NOTES.TXT goes to the printer parser, and it is the
    // content that then decides whether the file loads.
    return ReportKind::printer_file;
}

std::string printout_to_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            // A CR LF or LF CR pair is one line break, as is a lone CR or LF.
            const char pair = c == '\r' ? '\n' : '\r';
            // Skipping the second half of a pair keeps it from counting twice. CR LF LF gives two
            // breaks, the pair and then the lone LF; CR CR also gives two, since equal characters
            // never pair.
            if (i + 1 < bytes.size() && bytes[i + 1] == pair) ++i;
            out.push_back('\n');
        } else if (c == '\f') {
            // A blank line where a page ended, the line before it ended first.
            if (!out.empty() && out.back() != '\n') out.push_back('\n');
            out.push_back('\n');
        } else if (c == '\t') {
            out.push_back(c);
        } else {
            // The cast matters where char is signed: byte 0x82, an é in code page 437, would
            // otherwise be a negative number.
            platform::append_utf8(out, platform::cp437_to_unicode(static_cast<std::uint8_t>(c)));
        }
    }
    // A text file: its last line ends too.
    if (!out.empty() && out.back() != '\n') out.push_back('\n');
    return out;
}

Report make_report(files::FileOps& files, const std::string& path) {
    Report report;
    std::optional<std::string> printed;
    // When reading fails, printed stays empty and the test below handles it together with a
    // defective file.
    if (const auto bytes = read_file(files, path)) {
        switch (report_kind(path)) {
            case ReportKind::printer_file:
                printed = printer_text(*bytes);
                break;
            case ReportKind::menu_file:
                printed = menu_text(*bytes);
                break;
            case ReportKind::network_file:
                printed = network_text(*bytes);
                break;
        }
    }
    if (!printed) {
        report.error = platform::path_text(path) + kNotLoaded;
        return report;
    }
    report.loaded = true;
    report.text = printout_to_text(*printed);
    return report;
}

int write_reports(files::FileOps& files, const std::vector<std::string>& paths,
                  const std::function<bool(const std::string&)>& write_out,
                  const std::function<void(const std::string&)>& write_error) {
    int status = 0;
    bool written_before = false;
    for (const std::string& path : paths) {
        const Report report = make_report(files, path);
        if (!report.loaded) {
            write_error(report.error);
            // The status stays 1 even if the files after this one load, while the loop still goes
            // on to them.
            status = 1;
            continue;
        }
        std::string text;
        // Tied to what was really written, not to the position in the list: if the first of two
        // files fails to load, the second starts without a blank line. The text before already
        // ends in LF, so one more makes the blank line.
        if (written_before) text += '\n';
        // Counts the files asked for, not those loaded, so a single success out of two still
        // carries its heading.
        if (paths.size() > 1) text += "==> " + platform::path_text(path) + " <==\n";
        text += report.text;
        // Ends at once, without reading the files that remain.
        if (!write_out(text)) return 1;
        written_before = true;
    }
    return status;
}

}  // namespace orbiconf::app
