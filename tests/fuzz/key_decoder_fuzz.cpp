// Terminal bytes cut into pieces anywhere: the decoder never fails, and pieces that come
// with no time between them give the same keys as the bytes in one piece.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.hpp"
#include "platform/key_decoder.hpp"

using orbiconf::platform::DosKey;
using orbiconf::platform::KeyDecoder;

namespace {

void drain(KeyDecoder& decoder, std::int64_t now, std::vector<DosKey>& keys) {
    while (auto key = decoder.next(now)) keys.push_back(*key);
}

void finish(KeyDecoder& decoder, std::vector<DosKey>& keys) {
    if (auto key = decoder.finish()) keys.push_back(*key);
}

}  // namespace

// The first byte says how many cut points follow (up to 15), each one byte; the rest is
// what the terminal sends.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cut_count = data[0] & 0x0F;
    if (size < 1 + cut_count) return 0;
    const std::uint8_t* bytes = data + 1 + cut_count;
    const std::size_t length = size - 1 - cut_count;
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i < cut_count; ++i) {
        cuts.push_back(length == 0 ? 0 : data[1 + i] % (length + 1));
    }
    std::sort(cuts.begin(), cuts.end());
    cuts.push_back(length);

    std::vector<DosKey> whole;
    KeyDecoder one_piece;
    one_piece.push(bytes, length, 0);
    drain(one_piece, 0, whole);
    finish(one_piece, whole);

    std::vector<DosKey> pieces;
    KeyDecoder cut;
    std::size_t start = 0;
    for (std::size_t end : cuts) {
        cut.push(bytes + start, end - start, 0);
        drain(cut, 0, pieces);
        start = end;
    }
    finish(cut, pieces);
    FUZZ_CHECK(pieces == whole);

    // The same pieces with time passing between them: any keys, but never a failure, and
    // an expired wait leaves nothing pending.
    KeyDecoder slow;
    std::int64_t now = 0;
    start = 0;
    std::vector<DosKey> ignored;
    for (std::size_t end : cuts) {
        slow.push(bytes + start, end - start, now);
        now += (end - start) % 2 == 0 ? 50 : 150;
        drain(slow, now, ignored);
        if (auto deadline = slow.deadline()) {
            drain(slow, *deadline, ignored);
            FUZZ_CHECK(!slow.deadline().has_value());
        }
        start = end;
    }
    finish(slow, ignored);
    return 0;
}
