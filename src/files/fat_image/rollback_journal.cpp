#include "files/fat_image/rollback_journal.hpp"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "files/fat_image/little_endian.hpp"
#include "files/file_handle.hpp"
#include "files/file_reading.hpp"
#include "files/leftover_names.hpp"
#include "files/write_steps.hpp"

namespace orbiconf::files::fat {
namespace {

// Layout: a header, the spans one after the other, then a checksum of everything before it.
//   header: magic (8 bytes), version (4), span count (4)
//   span:   offset (8, low word first), length (4), in version 2 the FNV-1a 64 of the bytes
//           the transaction writes there (8, low word first), then the old bytes
//   end:    FNV-1a 64 of the bytes before it (8, low word first)
// Version 2 when every span has the checksum of its new bytes, else version 1.
constexpr char kMagic[8] = {'O', 'R', 'B', 'I', 'J', 'R', 'N', 'L'};
constexpr std::uint32_t kWithoutWritten = 1;
constexpr std::uint32_t kWithWritten = 2;
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kSpanHeaderBytes = 12;
constexpr std::size_t kChecksumBytes = 8;

// The multiplication is meant to wrap modulo 2^64. Writer and reader share this function: a change
// to it would make journals already on disk look torn, and recovery would remove them without
// putting their bytes back.
std::uint64_t fnv1a(const std::uint8_t* bytes, std::size_t size) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < size; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

void append_le(std::vector<std::uint8_t>& out, std::size_t width, std::uint32_t value) {
    const std::size_t at = out.size();
    out.resize(at + width);
    put_le(out.data() + at, width, value);
}

// Low word first, each word little-endian, gives a plain 64-bit little-endian number: 0x100000200
// is stored as 00 02 00 00 01 00 00 00.
void append_u64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    append_le(out, 4, static_cast<std::uint32_t>(value & 0xFFFFFFFFu));
    append_le(out, 4, static_cast<std::uint32_t>(value >> 32));
}

std::uint64_t get_u64(const std::uint8_t* bytes) {
    return static_cast<std::uint64_t>(get_le(bytes, 4)) |
           (static_cast<std::uint64_t>(get_le(bytes + 4, 4)) << 32);
}

// The journal's bytes, or empty when it opens but cannot be read back whole; false when it
// does not open.
bool read_journal(FileOps& host, const std::string& path, std::vector<std::uint8_t>& bytes) {
    FileHandle file(host, host.open(path.c_str(), O_RDONLY | O_NOCTTY));
    if (!file.is_open()) return false;
    struct stat info;
    if (host.fstat(file.get(), &info) != 0 || !read_whole_file(host, file.get(), bytes) ||
        bytes.size() != static_cast<std::uint64_t>(info.st_size)) {
        bytes.clear();
    }
    return true;
}

// Where the last separator of a path is, Windows' backslash and drive colon included.
std::size_t last_separator(const std::string& path) {
    return path.find_last_of("/\\:");
}

// The directory that holds the journal, for its syncs.
std::string directory_of(const std::string& path) {
    const std::size_t separator = last_separator(path);
    // "disk.img" gives ".", "/disk.img" gives "/", "/a/disk.img" gives "/a", and "C:disk.img"
    // keeps its colon as "C:", because a bare "C" would name something else.
    if (separator == std::string::npos) return ".";
    if (separator == 0) return path.substr(0, 1);
    return path.substr(0, path[separator] == ':' ? separator + 1 : separator);
}

}  // namespace

std::string journal_path_for(const std::string& image_path) {
    // Windows paths separate with backslashes too, and may start with a drive ("C:disk.img").
    const std::size_t separator = last_separator(image_path);
    const std::size_t base = separator == std::string::npos ? 0 : separator + 1;
    return image_path.substr(0, base) + leftover_stem(image_path.substr(base)) +
           std::string(kJournalWord);
}

std::uint64_t span_checksum(const std::uint8_t* bytes, std::size_t size) {
    return fnv1a(bytes, size);
}

std::vector<std::uint8_t> encode_journal(const std::vector<SavedSpan>& spans) {
    const bool written = std::all_of(
        spans.begin(), spans.end(), [](const SavedSpan& span) { return span.written.has_value(); });
    std::vector<std::uint8_t> out(kMagic, kMagic + sizeof kMagic);
    append_le(out, 4, written ? kWithWritten : kWithoutWritten);
    append_le(out, 4, static_cast<std::uint32_t>(spans.size()));
    for (const SavedSpan& span : spans) {
        append_u64(out, span.offset);
        append_le(out, 4, static_cast<std::uint32_t>(span.bytes.size()));
        if (written) append_u64(out, *span.written);
        out.insert(out.end(), span.bytes.begin(), span.bytes.end());
    }
    append_u64(out, fnv1a(out.data(), out.size()));
    return out;
}

bool decode_journal(const std::vector<std::uint8_t>& bytes, std::uint64_t image_size,
                    std::vector<SavedSpan>& spans) {
    spans.clear();
    if (bytes.size() < kHeaderBytes + kChecksumBytes) return false;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return false;
    const std::uint32_t version = get_le(bytes.data() + 8, 4);
    if (version != kWithoutWritten && version != kWithWritten) return false;
    const std::size_t span_header = kSpanHeaderBytes + (version == kWithWritten ? 8 : 0);
    const std::size_t body = bytes.size() - kChecksumBytes;
    if (get_u64(bytes.data() + body) != fnv1a(bytes.data(), body)) return false;
    const std::uint32_t count = get_le(bytes.data() + 12, 4);
    std::size_t at = kHeaderBytes;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (body - at < span_header) return false;
        SavedSpan span;
        span.offset = get_u64(bytes.data() + at);
        const std::uint32_t length = get_le(bytes.data() + at + 8, 4);
        if (version == kWithWritten) span.written = get_u64(bytes.data() + at + kSpanHeaderBytes);
        at += span_header;
        if (body - at < length) return false;
        if (span.offset > image_size || length > image_size - span.offset) return false;
        span.bytes.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                          bytes.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
        spans.push_back(std::move(span));
    }
    return at == body;
}

bool write_journal(FileOps& host, const std::string& path, const std::vector<SavedSpan>& spans) {
    const std::vector<std::uint8_t> bytes = encode_journal(spans);
    // A directory that cannot be opened is not an error: its sync is then skipped, here and in
    // remove_journal().
    FileHandle directory(host, host.open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY));
    FileHandle file(host, host.open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY, 0600));
    if (!file.is_open()) return false;
    // The order matters: the contents are made durable first, then the directory entry that leads
    // to them. The result of close counts too, since it can report a write error.
    if (!write_all(host, file.get(), bytes.data(), bytes.size()) || host.fsync(file.get()) != 0 ||
        file.reset() != 0 || (directory.is_open() && !sync_directory(host, directory))) {
        // The clean-up calls can overwrite errno, so the first cause is kept for the caller.
        const int error = errno;
        file.reset();
        host.unlink(path.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool remove_journal(FileOps& host, const std::string& path) {
    FileHandle directory(host, host.open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY));
    // A journal that is already gone counts as removed, so the call can be repeated.
    if (host.unlink(path.c_str()) != 0 && errno != ENOENT) return false;
    return !directory.is_open() || sync_directory(host, directory);
}

bool restore_spans(FileOps& host, int image_fd, const std::vector<SavedSpan>& spans) {
    for (const SavedSpan& span : spans) {
        // Offsets count from the start of the image file, not of the volume. Writing the same old
        // bytes twice gives the same result, so a restore that stopped half-way can be run again.
        if (!pwrite_all(host, image_fd, span.bytes.data(), span.bytes.size(),
                        static_cast<std::size_t>(span.offset))) {
            return false;
        }
    }
    return host.fsync(image_fd) == 0;
}

namespace {

// Whether the image holds, over the span, its old bytes or those the transaction wrote (as
// far as the journal tells them); false as well when it cannot be read.
bool old_or_written(FileOps& host, int image_fd, const SavedSpan& span) {
    if (!span.written) return true;
    std::vector<std::uint8_t> now(span.bytes.size());
    std::size_t done = 0;
    while (done < now.size()) {
        const ssize_t n = host.pread(image_fd, now.data() + done, now.size() - done,
                                     static_cast<off_t>(span.offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return now == span.bytes || fnv1a(now.data(), now.size()) == *span.written;
}

}  // namespace

Recovery recover_image(FileOps& host, const std::string& journal_path, int image_fd,
                       std::uint64_t image_size) {
    struct stat info;
    if (host.stat(journal_path.c_str(), &info) != 0) {
        return errno == ENOENT ? Recovery::nothing_to_do : Recovery::failed;
    }
    std::vector<std::uint8_t> bytes;
    if (!read_journal(host, journal_path, bytes)) return Recovery::failed;
    std::vector<SavedSpan> spans;
    // One that cannot be read back whole (on a FAT host, an entry whose clusters a cut
    // left unwritten) was never synced, so the image was not touched: torn, as a short one.
    if (!decode_journal(bytes, image_size, spans)) {
        return remove_journal(host, journal_path) ? Recovery::torn_removed : Recovery::failed;
    }
    // Every span checked before any is written: a rollback is whole or not at all.
    for (const SavedSpan& span : spans) {
        if (!old_or_written(host, image_fd, span)) return Recovery::overwritten;
    }
    if (!restore_spans(host, image_fd, spans)) return Recovery::failed;
    return remove_journal(host, journal_path) ? Recovery::rolled_back : Recovery::failed;
}

}  // namespace orbiconf::files::fat
