/*
 * Builds the text listing of a network file in memory, as labelled lines ending in LF. The
 * settings are written first, then the signatures, both into one shared buffer that is moved out
 * at the end. Values pass through the same labels and drive-letter rule as the screen page, so a
 * change to either shows in both places.
 */
#include "network/network_listing.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string_view>

#include "console/format_bytes.hpp"
#include "lists/file_reference.hpp"
#include "network/network_labels.hpp"
#include "network/network_page.hpp"

namespace orbiconf::network {
namespace {

// The listing's text, built piece by piece; line() ends the line.
class Lines {
public:
    void add(std::string_view text) { bytes_.append(text); }
    // The format attribute counts the hidden object pointer as argument 1, so the format string is
    // 2 and the values start at 3; the compiler then checks calls as it does for printf.
    void add_formatted(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        va_list args;
        va_start(args, format);
        bytes_ += console::format_bytes(format, args);
        va_end(args);
    }
    void end_line() { bytes_ += '\n'; }
    // Moves the text out, so it must be the last call on the object.
    std::string take() { return std::move(bytes_); }

private:
    std::string bytes_;
};

std::string_view yes_no(bool yes) {
    return yes ? labels::kYes : labels::kNo;
}

std::string_view drive_type_name(DriveCode code) {
    switch (code.type()) {
        case DriveType::none:
            return labels::kNoDrive;
        case DriveType::floppy:
            return labels::kFloppy;
        case DriveType::hard:
            return labels::kHardDisk;
        case DriveType::ram:
            return labels::kRamDisk;
    }
    // Reached when the code's type matches none of the four cases: the line then ends after the
    // drive letter and its blank.
    return "";
}

void settings_lines(Lines& out, const NetworkConfig& config) {
    // The return name as the page shows it, up to 8 characters, without its padding.
    std::string name(reinterpret_cast<const char*>(config.return_name()),
                     NetworkConfig::kReturnNameSize);
    // The field has a fixed size and may hold no NUL when the name fills it; find() then gives
    // npos and substr() keeps the whole field.
    name = name.substr(0, name.find('\0'));
    out.add(labels::kReturnFile);
    out.add_formatted(" %c:%s", lists::stored_digit_char(config.return_disk()), name.c_str());
    out.end_line();
    for (int printer = 0; printer < kPrinterPorts; ++printer) {
        out.add(labels::kPrinters);
        out.add_formatted(":%d= ", printer);
        // Just the value 1 counts as connected; another stored byte is listed as "non", as on the
        // page.
        out.add(yes_no(config.printer_connected(printer) == 1));
        out.end_line();
    }
    out.add(labels::kSpoolDisk);
    out.add_formatted("%c", lists::stored_digit_char(config.spool_disk()));
    out.end_line();
    out.add(labels::kTitlePage);
    // The file stores the refusal, the label asks the positive question, hence the negation here
    // and for the form feed.
    out.add(yes_no(!config.no_title_page()));
    out.end_line();
    out.add(labels::kFormFeed);
    out.add(yes_no(!config.no_form_feed()));
    out.end_line();
    for (int disk = 0; disk < kDiskCount; ++disk) {
        const DriveCode code{config.disk_map(disk)};
        out.add(labels::kOrbiclasseDisks);
        out.add_formatted("%d ", disk);
        out.add(labels::kDosDrives);
        out.add_formatted("%c ", drive_letter(code.code));
        out.add(drive_type_name(code));
        out.end_line();
    }
}

// The declared count, then each listed signature's file and bytes.
void signature_lines(Lines& out, const NetworkConfig& config, const SignatureRecords& signatures) {
    // The loop runs over the listed records, while the line below prints the declared byte itself,
    // which can be larger than the number of records.
    const int count = listed_signatures(config);
    out.add_formatted("%d", config.signature_count());
    out.add(labels::kSignaturesDeclared);
    out.end_line();
    for (int n = 1; n <= count; ++n) {
        const auto& record = signatures[static_cast<std::size_t>(n - 1)].bytes;
        out.add_formatted("%2d", n);
        out.add(labels::kSignatureFile);
        // The precisions cap the name at 8 characters and the extension at 3. The temporary
        // strings behind c_str() live until the end of this full expression, so they must stay
        // inside the call.
        out.add_formatted(
            "%c:%-.8s.%-.3s", lists::drive_char(record),
            lists::field_text(record, SignatureEntry::kFileNameOffset,
                              SignatureEntry::kFileNameSize)
                .c_str(),
            lists::field_text(record, SignatureEntry::kFileExtOffset, SignatureEntry::kFileExtSize)
                .c_str());
        out.end_line();
        out.add_formatted("%2d ", n);
        out.add(labels::kSignatureBytes);
        for (std::size_t i = 0; i < SignatureEntry::kSignatureSize; ++i) {
            out.add_formatted(" %02x", static_cast<unsigned>(record[i]));
        }
        out.end_line();
    }
}

}  // namespace

std::string network_listing(const NetworkConfig& config, const SignatureRecords& signatures) {
    Lines out;
    settings_lines(out, config);
    signature_lines(out, config, signatures);
    return out.take();
}

}  // namespace orbiconf::network
