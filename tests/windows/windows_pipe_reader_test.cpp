/*
 * Tests PipeReader on a scripted pipe with a simulated clock, so delays cost no real time and each
 * run goes the same way. The clock moves only when the reader sleeps or when a read waits for a
 * chunk. One test joins the reader to a KeyDecoder and compares the resulting keys with and
 * without peeking; the others call the reader directly to check its statuses, its deadline and how
 * often it peeks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/key_decoder.hpp"
#include "platform/windows/pipe_reader.hpp"

namespace orbiconf::platform {
namespace {

// Times are in milliseconds and must not decrease along a script, since only the chunk at next_ is
// ever considered.
struct Chunk {
    std::int64_t at;  // when its bytes are in the pipe
    std::string bytes;
};

// A pipe whose bytes come at given times of a clock of its own; it cannot be looked at
// when told so, as Wine's Unix pipes.
class ScriptedPipe final : public PipeCalls {
public:
    ScriptedPipe(std::vector<Chunk> chunks, bool peek_refused)
        : chunks_(std::move(chunks)), peek_refused_(peek_refused) {}

    // Reports the next chunk alone, even when later ones are due. Once the script is used up it
    // still succeeds, with 0 bytes, so the end shows only in read().
    bool peek(DWORD& available) override {
        ++peeks;
        if (peek_refused_) {
            SetLastError(ERROR_NOT_SUPPORTED);
            return false;
        }
        available = next_ < chunks_.size() && chunks_[next_].at <= now_
                        ? static_cast<DWORD>(chunks_[next_].bytes.size())
                        : 0;
        return true;
    }
    // Uses up a whole chunk at each call: bytes beyond size would be lost, so chunks must fit the
    // caller's buffer.
    bool read(std::uint8_t* buffer, DWORD size, DWORD& count) override {
        count = 0;
        if (next_ == chunks_.size()) return false;  // the writer is gone: ERROR_BROKEN_PIPE
        const Chunk& chunk = chunks_[next_++];
        // With the clock at 10, a chunk due at 30 moves it to 30; one already due leaves it alone,
        // so time never runs backwards.
        now_ = std::max(now_, chunk.at);  // waits for it
        count = static_cast<DWORD>(std::min<std::size_t>(size, chunk.bytes.size()));
        std::copy_n(chunk.bytes.begin(), count, buffer);
        return true;
    }
    void sleep(DWORD ms) override { now_ += ms; }
    std::int64_t now_ms() override { return now_; }

    bool all_read() const { return next_ == chunks_.size(); }
    int peeks = 0;

private:
    std::vector<Chunk> chunks_;
    bool peek_refused_;
    std::size_t next_ = 0;
    std::int64_t now_ = 0;
};

// The keys of the whole input, read as the console reads them: with a time limit while the
// decoder waits for the end of a sequence, until the input ends.
std::vector<DosKey> keys_through(ScriptedPipe& pipe) {
    PipeReader reader(pipe, true);
    KeyDecoder decoder;
    std::vector<DosKey> keys;
    // The limit turns an input that never ends into a failure instead of a hang.
    for (int reads = 0; reads < 100; ++reads) {
        while (auto key = decoder.next(pipe.now_ms())) keys.push_back(*key);
        // The deadline is a point on the pipe's clock, not a duration; -1 stands for none.
        const std::int64_t deadline = decoder.deadline().value_or(-1);
        std::uint8_t buffer[64];
        const ReadResult result = reader.read(buffer, sizeof buffer, deadline);
        if (result.status == ReadStatus::closed) {
            while (auto key = decoder.finish()) keys.push_back(*key);
            return keys;
        }
        // A timeout pushes nothing, but the next turn asks the decoder again at a later time,
        // which lets a lone Escape come out.
        if (result.status == ReadStatus::data) decoder.push(buffer, result.count, pipe.now_ms());
    }
    ADD_FAILURE() << "the input never ended";
    return keys;
}

// Without peeking, a read cannot stop at the deadline. In the third row the clock is already at
// kLoneEscapeDelayMs + 150 when [B is pushed, so the decoder must split the keys by that arrival
// time.
TEST(WindowsPipeReader, KeysAreTheSameWhetherThePipeCanBeLookedAtOrNot) {
    const DosKey down = extended_key(0x50);
    const DosKey esc = character_key(0x1B);
    struct Case {
        const char* what;
        std::vector<Chunk> chunks;
        std::vector<DosKey> expected;
    };
    const Case cases[] = {
        {"ESC [ then B 30 ms later: one key", {{0, "\x1b["}, {30, "B"}}, {down}},
        {"ESC then [B 30 ms later: one key", {{0, "\x1b"}, {30, "[B"}}, {down}},
        {"ESC, then [B after the decoder's delay: Esc, [ and B",
         {{0, "\x1b"}, {kLoneEscapeDelayMs + 150, "[B"}},
         {esc, character_key('['), character_key('B')}},
        {"q then ESC at the end: Esc", {{0, "q"}, {10, "\x1b"}}, {character_key('q'), esc}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        for (const bool peek_refused : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (peek_refused ? ", no peeking" : ", peeking"));
            // Reading uses up the script and moves the clock, so each mode needs its own pipe.
            ScriptedPipe pipe(c.chunks, peek_refused);
            EXPECT_EQ(keys_through(pipe), c.expected);
            // The end of the input is where the writer is gone, never sooner.
            EXPECT_TRUE(pipe.all_read());
        }
    }
}

// The second read starts at 0 with its deadline at 20, yet must return the data due at 40: once
// peeking is refused, the read blocks past the deadline.
TEST(WindowsPipeReader, APipeThatCannotBeLookedAtIsReadAndAskedNoMore) {
    ScriptedPipe pipe({{0, "\x1b"}, {40, "[A"}, {50, "x"}}, true);
    PipeReader reader(pipe, true);
    std::uint8_t buffer[8];
    for (const char* expected : {"\x1b", "[A", "x"}) {
        SCOPED_TRACE(expected);
        const ReadResult result = reader.read(buffer, sizeof buffer, pipe.now_ms() + 20);
        ASSERT_EQ(result.status, ReadStatus::data);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer), result.count), expected);
    }
    EXPECT_EQ(reader.read(buffer, sizeof buffer, -1).status, ReadStatus::closed);
    // Four reads but one peek: the reader must remember the refusal.
    EXPECT_EQ(pipe.peeks, 1);
}

// The byte is due at 100 and the first deadline is 30, so the clock must stop from 30 to 99: less
// means giving up early, more means waiting for the byte.
TEST(WindowsPipeReader, APipeLookedAtTimesOutAtTheDeadline) {
    ScriptedPipe pipe({{100, "a"}}, false);
    PipeReader reader(pipe, true);
    std::uint8_t buffer[8];
    EXPECT_EQ(reader.read(buffer, sizeof buffer, 30).status, ReadStatus::timeout);
    EXPECT_GE(pipe.now_ms(), 30);
    EXPECT_LT(pipe.now_ms(), 100);
    // The reader stays usable after a timeout, and the byte due at 100 is within the new deadline
    // of 200.
    const ReadResult result = reader.read(buffer, sizeof buffer, 200);
    ASSERT_EQ(result.status, ReadStatus::data);
    EXPECT_EQ(buffer[0], 'a');
}

}  // namespace
}  // namespace orbiconf::platform
