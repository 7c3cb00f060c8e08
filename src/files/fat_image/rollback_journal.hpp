#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "files/file_ops.hpp"

namespace orbiconf::files::fat {

// The old bytes of one run of the image that a transaction is about to change.
struct SavedSpan {
    std::uint64_t offset = 0;  // from the start of the image file
    std::vector<std::uint8_t> bytes;
    // A checksum of the bytes the transaction writes there, where the journal keeps one.
    std::optional<std::uint64_t> written = std::nullopt;
};

// The rollback journal of an image, ".IMAGE.orbiconf-journal" beside it. Its life:
//   absent -> written (the old bytes of every sector a transaction changes, then synced
//   with its directory, before the image is touched) -> removed once the image holds the
//   new bytes and is synced. A whole journal found at start means a transaction was cut:
//   its old bytes go back into the image, which is synced, and the journal is removed. A
//   torn one (short, its checksum wrong, or one that cannot be read back whole) means the
//   image was never touched: removed. Where a run of the image holds neither its old bytes
//   nor those the transaction wrote, another program has written it since: nothing is put
//   back, the journal stays.
std::string journal_path_for(const std::string& image_path);

// The checksum of bytes that SavedSpan::written keeps.
std::uint64_t span_checksum(const std::uint8_t* bytes, std::size_t size);
// The journal's bytes for these spans (layout in the .cpp).
std::vector<std::uint8_t> encode_journal(const std::vector<SavedSpan>& spans);
// The spans of a whole journal, or false when it is torn or names bytes past image_size.
bool decode_journal(const std::vector<std::uint8_t>& bytes, std::uint64_t image_size,
                    std::vector<SavedSpan>& spans);

// Writes and syncs the journal and its directory; false (nothing left behind where it
// could be removed) on failure.
bool write_journal(FileOps& host, const std::string& path, const std::vector<SavedSpan>& spans);
// Removes the journal and syncs its directory.
bool remove_journal(FileOps& host, const std::string& path);
// Puts the spans back into the image and syncs it.
bool restore_spans(FileOps& host, int image_fd, const std::vector<SavedSpan>& spans);

enum class Recovery {
    nothing_to_do,
    rolled_back,
    torn_removed,
    overwritten,  // another program wrote the image since: nothing put back, journal kept
    failed,
};

// What a journal left by a cut run asks for, done on the image open for writing (the
// caller holds the image's lock, so no live run is writing it).
Recovery recover_image(FileOps& host, const std::string& journal_path, int image_fd,
                       std::uint64_t image_size);

}  // namespace orbiconf::files::fat
