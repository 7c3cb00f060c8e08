/*
 * Carries a printout to a file, to the standard input of a command, or to a raw job of the Windows
 * spooler. Opening chooses the route from the destination and leaves its handle in output_ or
 * printer_, with child_ beside output_ for a command. Writing looks at printer_ first, then
 * output_. Closing releases whatever is set and puts the idle values back, so it does nothing when
 * no printout is open.
 */
#include "platform/windows/printer.hpp"

#include <winspool.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/windows/text.hpp"
#include "platform/windows/win32_path.hpp"
#include "platform/windows/write.hpp"

namespace orbiconf::platform {
namespace {

constexpr char kPrinterPrefix[] = "imprimante:";
constexpr char kDefaultPrinter[] = "PRN";

// Asks twice: first for the size, then for the name. Empty when there is no default printer or
// when the second call fails.
std::wstring default_printer() {
    DWORD size = 0;
    GetDefaultPrinterW(nullptr, &size);
    if (size == 0) return {};
    std::wstring name(size, L'\0');
    if (GetDefaultPrinterW(name.data(), &size) == 0) return {};
    // The size counts the ending null: "Bureau" gives 7, cut here to 6 characters.
    name.resize(std::wcslen(name.c_str()));
    return name;
}

}  // namespace

WindowsPrinter::WindowsPrinter(std::string destination)
    : DestinationPrinter(std::move(destination)) {}

// Ended here because a virtual call made from the base's destructor would no longer reach this
// class's close_printout.
WindowsPrinter::~WindowsPrinter() {
    end_printout();
}

void WindowsPrinter::open_printout() {
    const std::string name = destination();
    if (is_command()) {
        start_command();
    } else if (name.rfind(kPrinterPrefix, 0) == 0) {
        // sizeof counts the ending null, so 12 - 1 = 11 characters are skipped:
        // "imprimante:Bureau" leaves "Bureau".
        start_spooler_job(bytes_to_wide(name.substr(sizeof kPrinterPrefix - 1)));
    } else if (name == kDefaultPrinter) {
        // PRN is a device on Windows, not a file: the default printer stands for it.
        const std::wstring printer = default_printer();
        if (printer.empty()) {
            fail();
        } else {
            start_spooler_job(printer);
        }
    } else {
        open_file();
    }
}

void WindowsPrinter::open_file() {
    // A device's name (NUL, COM1) is that device, as the user meant; any other is a file,
    // relative to the program's directory.
    const std::string name = destination();
    // win32_path's prefix would turn NUL or COM1 into an ordinary file name, so a device's name
    // goes without it.
    const std::wstring path =
        is_reserved_device_name(name) ? bytes_to_wide(name) : win32_path(name);
    // Append access with OPEN_ALWAYS creates a missing file and keeps what an existing one holds.
    output_ = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (output_ == INVALID_HANDLE_VALUE) fail();
}

void WindowsPrinter::start_command() {
    SECURITY_ATTRIBUTES inherited{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    // The command's chatter must not land on the screen: its output goes to NUL.
    HANDLE null_device = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     &inherited, OPEN_EXISTING, 0, nullptr);
    // When NUL cannot be opened the pipe is not created, so at most null_device is left to close.
    if (null_device == INVALID_HANDLE_VALUE ||
        CreatePipe(&read_end, &write_end, &inherited, 0) == 0) {
        if (null_device != INVALID_HANDLE_VALUE) CloseHandle(null_device);
        fail();
        return;
    }
    // Only the read end goes to the command.
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = read_end;
    startup.hStdOutput = null_device;
    // Errors bound for a character device, such as the console, go to NUL too; a standard error
    // redirected to a file or a pipe is passed on.
    const bool error_console = GetFileType(GetStdHandle(STD_ERROR_HANDLE)) == FILE_TYPE_CHAR;
    startup.hStdError = error_console ? null_device : GetStdHandle(STD_ERROR_HANDLE);
    std::wstring command_line = L"cmd.exe /c " + bytes_to_wide(command());
    // CreateProcessW may modify its command line, which must therefore be a writable buffer ending
    // in a null.
    std::vector<wchar_t> writable(command_line.begin(), command_line.end());
    writable.push_back(L'\0');
    PROCESS_INFORMATION process{};
    const BOOL created = CreateProcessW(nullptr, writable.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(read_end);
    CloseHandle(null_device);
    if (created == 0) {
        CloseHandle(write_end);
        fail();
        return;
    }
    CloseHandle(process.hThread);
    child_ = process.hProcess;
    // The command did not inherit this end, so closing it in close_printout is what gives the
    // command its end of input.
    output_ = write_end;
}

// A raw job: the bytes reach the printer as they are, as PRN took them on MS-DOS.
void WindowsPrinter::start_spooler_job(const std::wstring& printer) {
    std::wstring name = printer;
    if (OpenPrinterW(name.data(), &printer_, nullptr) == 0) {
        // A printer_ that is not null means an open job to the other methods.
        printer_ = nullptr;
        fail();
        return;
    }
    std::wstring document = L"orbiconf";
    std::wstring data_type = L"RAW";
    DOC_INFO_1W job{document.data(), nullptr, data_type.data()};
    if (StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&job)) == 0) {
        ClosePrinter(printer_);
        printer_ = nullptr;
        fail();
        return;
    }
    page_started_ = StartPagePrinter(printer_) != 0;
    // The job stays open here: close_printout ends it, skipping EndPagePrinter since page_started_
    // is false.
    if (!page_started_) fail();
}

bool WindowsPrinter::write_printout(const char* data, std::size_t size) {
    if (printer_ != nullptr) {
        return write_in_pieces(data, size, [&](const char* piece, DWORD chunk, DWORD* written) {
            return WritePrinter(printer_, const_cast<char*>(piece),  // NOLINT: read only
                                chunk, written);
        });
    }
    // Nothing open (no printout begun): the bytes would go nowhere.
    return output_ != INVALID_HANDLE_VALUE && write_all(output_, data, size);
}

// A failure only clears the result, without returning early, so that the remaining handles are
// still released.
bool WindowsPrinter::close_printout() {
    bool delivered = true;
    if (printer_ != nullptr) {
        if (page_started_ && EndPagePrinter(printer_) == 0) delivered = false;
        if (EndDocPrinter(printer_) == 0) delivered = false;
        ClosePrinter(printer_);
        printer_ = nullptr;
        page_started_ = false;
    }
    if (output_ != INVALID_HANDLE_VALUE) {
        if (CloseHandle(output_) == 0) delivered = false;
        output_ = INVALID_HANDLE_VALUE;
    }
    // Must come after output_ is closed: a command that reads to the end of its input would
    // otherwise never exit, and this wait has no limit. An exit status other than 0 counts as not
    // delivered.
    if (child_ != nullptr) {
        DWORD status = 1;
        if (WaitForSingleObject(child_, INFINITE) != WAIT_OBJECT_0 ||
            GetExitCodeProcess(child_, &status) == 0 || status != 0) {
            delivered = false;
        }
        CloseHandle(child_);
        child_ = nullptr;
    }
    return delivered;
}

}  // namespace orbiconf::platform
