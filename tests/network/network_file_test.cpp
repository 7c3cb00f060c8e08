/*
 * Covers the way of a network file from disk into the session and back. Loading takes the file
 * whole or not at all: 28 header bytes, 16 records of 44 bytes, and whatever follows, which is
 * kept for the save. Saving asks O/N, notices a file changed since it was read, and replaces the
 * file as a whole, so that a failure leaves the old one. Most save tests load first, change the
 * session directly instead of through the screens, then answer the questions with scripted keys.
 */
#include "network/network_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/network_config.hpp"
#include "network/network_editor.hpp"
#include "network/network_fixtures.hpp"
#include "services/codec_file.hpp"
#include "services/current_file.hpp"
#include "support/faulty_file_ops.hpp"
#include "support/file_run.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

using Op = FaultyFileOps::Op;
using services::OpenOutcome;

std::string header_of(const network::NetworkConfig& config) {
    return std::string(config.bytes.begin(), config.bytes.end());
}

std::string record_in_slot(const network::NetworkState& state, int slot) {
    const auto& bytes = state.signatures[static_cast<std::size_t>(slot)].bytes;
    return std::string(bytes.begin(), bytes.end());
}

// A session with the current file named OC3.DAT and loaded.
void load(Harness& h, const char* name = "OC3.DAT") {
    services::set_current_name(h.context().current_file, name);
    // ASSERT_EQ needs a function that returns void, and it leaves just this helper: after a failed
    // load the calling test still goes on.
    ASSERT_EQ(services::load_file<network::NetworkCodec>(
                  h.context(), h.context().current_file.name.data(), h.session->network),
              OpenOutcome::opened);
}

void save(Harness& h, const std::string& keys) {
    h.terminal.keys(keys);
    // The keys must cover the question and the closing message, or the run would end waiting and
    // fail here.
    ASSERT_TRUE(h.run([&] { network::save_network_file(h.context(), h.session->network); }));
}

TEST(NetworkLoad, FileLengthsAndWhatLoads) {
    struct Case {
        std::size_t size;
        OpenOutcome outcome;
    };
    // 28 + 16 * 44 = 732 is the least that loads. A header alone, or one byte missing from the
    // last record, is refused; 1500 bytes load with the rest as a tail.
    const Case cases[] = {
        {732, OpenOutcome::opened}, {731, OpenOutcome::failed},  {0, OpenOutcome::failed},
        {28, OpenOutcome::failed},  {1500, OpenOutcome::opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        NetworkImage image = typical_network();
        // One call serves both ways: it cuts the image for short sizes and fills it with 0x77 for
        // long ones.
        image.bytes.resize(c.size, '\x77');
        FileRun fixture("OC3.DAT", image.bytes);
        Harness& h = fixture.h;
        // Earlier contents of the buffers, which a refused file must not disturb.
        h.session->network.config.bytes.fill(0xEE);
        // The last record and the header are both marked, so a load that copied part of a short
        // file before refusing it would show.
        h.session->network.signatures[15].bytes.fill(0xEE);
        services::set_current_name(h.context().current_file, "OC3.DAT");
        EXPECT_EQ(services::load_file<network::NetworkCodec>(
                      h.context(), h.context().current_file.name.data(), h.session->network),
                  c.outcome);
        const auto& config = h.session->network.config;
        if (c.outcome == OpenOutcome::opened) {
            EXPECT_EQ(header_of(config), image.bytes.substr(0, 28));
            for (int r = 0; r < 16; ++r) {
                SCOPED_TRACE(r);
                EXPECT_EQ(record_in_slot(h.session->network, r), image.record_bytes(r));
            }
            EXPECT_EQ(network::listed_signatures(config), 3);
        } else {
            EXPECT_EQ(header_of(config), std::string(28, '\xEE'));
            EXPECT_EQ(record_in_slot(h.session->network, 15), std::string(44, '\xEE'));
        }
    }
}

TEST(NetworkLoad, MissingFileIsDefective) {
    ScopedTempDir dir;
    Harness h;
    services::set_current_name(h.context().current_file, "OC3.DAT");
    EXPECT_EQ(services::load_file<network::NetworkCodec>(
                  h.context(), h.context().current_file.name.data(), h.session->network),
              OpenOutcome::failed);
}

TEST(NetworkLoad, NameIsMatchedWithoutRegardToCase) {
    FileRun fixture("reseau.dat", typical_network().bytes);
    Harness& h = fixture.h;
    load(h, "RESEAU.DAT");
    // The typical return name starts with O, which shows that the contents arrived and not just
    // that the file opened.
    EXPECT_EQ(h.session->network.config.return_name()[0], 'O');
}

TEST(NetworkLoad, SecondRunOnTheSameFileIsBusy) {
    ScopedTempDir dir;
    write_file("OC3.DAT", typical_network().bytes);
    Harness first;
    load(first);
    Harness second;
    services::set_current_name(second.context().current_file, "OC3.DAT");
    // The first session still holds the file, so the second gets busy and not failed, the outcome
    // for a missing or short file.
    EXPECT_EQ(
        services::load_file<network::NetworkCodec>(
            second.context(), second.context().current_file.name.data(), second.session->network),
        OpenOutcome::busy);
    services::close_current_file(first.context());
}

// Counts from a file, the count the list takes from them and the byte kept for the save.
TEST(NetworkParse, SignatureCountAboveSixteenIsKeptButNeverCounted) {
    struct Case {
        int stored;
        int table_count;
    };
    // The list is capped at its 16 records, so 17 and 255 both count as 16. Byte 27, as handed to
    // the save, keeps the stored value, so a save does not alter a count that the list could not
    // use.
    const Case cases[] = {{0, 0}, {16, 16}, {17, 16}, {255, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        NetworkImage image = typical_network();
        image.signature_count(c.stored);
        network::NetworkState state;
        const auto* data = reinterpret_cast<const std::uint8_t*>(image.bytes.data());
        ASSERT_EQ(network::NetworkCodec::parse({data, image.bytes.size()}, state),
                  files::ParseResult::parsed);
        EXPECT_EQ(network::listed_signatures(state.config), c.table_count);
        EXPECT_EQ(state.config.signature_count(), c.stored);
        EXPECT_EQ(network::NetworkCodec::bytes(state)[27], c.stored);
    }
}

TEST(NetworkParse, NoBytesAtAllIsDefective) {
    network::NetworkState state;
    EXPECT_EQ(network::NetworkCodec::parse({}, state), files::ParseResult::too_short);
}

TEST(NetworkSave, YesWithNothingChangedRewritesTheSameBytes) {
    const std::string original = typical_network().bytes;
    FaultyFileOps files;
    FileRun fixture("OC3.DAT", original, &files);
    Harness& h = fixture.h;
    load(h);
    // Counted after the load, so that the difference is the save's own: one rename, though no byte
    // changed. Lowercase o is accepted as a yes.
    const int renames_before = files.calls(Op::rename);
    save(h, "ox");
    EXPECT_EQ(files.calls(Op::rename), renames_before + 1);
    EXPECT_EQ(read_file("OC3.DAT"), original);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(10), "OC3.DAT mis à jour");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
}

TEST(NetworkSave, NoLeavesTheFileUntouchedAndShowsNothingMore) {
    const std::string original = typical_network().bytes;
    FileRun fixture("OC3.DAT", original);
    Harness& h = fixture.h;
    load(h);
    h.session->network.config.return_disk() = 5;
    h.session->network.signatures[0].bytes[0] = 0x99;
    // The x is not an answer: it beeps and the question stays. N then ends the run with no message
    // to dismiss.
    save(h, "xN");
    EXPECT_EQ(read_file("OC3.DAT"), original);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(1), "                         CONFIGURATEUR DE OC3.DAT");
    EXPECT_EQ(screen->trimmed_row(10), "Validation des modifications dans:  OC3.DAT  (O/N)N");
    // The highlight is nine cells: the seven letters of OC3.DAT and a blank on each side.
    EXPECT_TRUE(screen->reverse_span(10, 36, 44));
    EXPECT_FALSE(screen->reverse(10, 45));
    EXPECT_EQ(screen->trimmed_row(20), "");
    EXPECT_EQ(beeps(h), 1u);  // the x
}

// Whatever the screens changed, the bytes they never touch come back as read: the
// preserved bytes, the six other option bits, the records past the count and the tail.
TEST(NetworkSave, UntouchedBytesComeBackAsRead) {
    NetworkImage image = typical_network();
    std::string tail;
    // 300 bytes of changing values, so a tail that was cut, moved or refilled would not match.
    for (int i = 0; i < 300; ++i) tail.push_back(static_cast<char>(i * 13));
    image.bytes += tail;
    FileRun fixture("OC3.DAT", image.bytes);
    Harness& h = fixture.h;
    load(h);
    auto& config = h.session->network.config;
    config.set_no_title_page(false);
    config.set_no_form_feed(true);
    config.return_disk() = 4;
    h.session->network.signatures[1].bytes[40] = 'Z';
    save(h, "ox");

    const std::string saved = read_file("OC3.DAT");
    ASSERT_EQ(saved.size(), image.bytes.size());
    EXPECT_EQ(saved.substr(0, 2), "\xA5\x5A");
    // Of the option byte, 0x20 is the form feed choice just set, and 0x41 are bits that the
    // setters must carry over. The title page bit is cleared.
    EXPECT_EQ(static_cast<unsigned char>(saved[26]), 0x41 | 0x20);
    EXPECT_EQ(saved[2], 4);
    // Header, one whole record, then byte 40 of the second: the last letter of its name.
    EXPECT_EQ(saved[28 + 44 + 40], 'Z');
    // The count is 3, so records 3 to 15 are in no list and must still be written back as read.
    for (int r = 3; r < 16; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(saved.substr(NetworkImage::record_offset(r), 44), image.record_bytes(r));
    }
    EXPECT_EQ(saved.substr(732), tail);
}

TEST(NetworkSave, FailedWriteIsReportedAndLeavesTheFile) {
    const std::string original = typical_network().bytes;
    FaultyFileOps files;
    FileRun fixture("OC3.DAT", original, &files);
    Harness& h = fixture.h;
    load(h);
    h.session->network.config.spool_disk() = 9;
    // Set after the load, so that the fault meets the save alone. The listing below also shows
    // that the failed write left no other file in the directory.
    files.fail_calls_from(Op::fsync, 1);
    save(h, "ox");
    EXPECT_EQ(read_file("OC3.DAT"), original);
    auto screen = h.screen();
    EXPECT_EQ(screen->trimmed_row(10), "mise à jour de OC3.DAT impossible");
    EXPECT_EQ(screen->trimmed_row(20), "FRAPPEZ UN CARACTERE POUR CONTINUER");
    EXPECT_EQ(directory_listing("."), std::vector<std::string>{"OC3.DAT"});
}

TEST(NetworkSave, FileChangedMeanwhileIsReplacedOnlyOnRequest) {
    struct Case {
        const char* answer;
        bool replaced;
    };
    for (const Case c : {Case{"N", false}, Case{"O", true}}) {
        SCOPED_TRACE(c.answer);
        FileRun fixture("OC3.DAT", typical_network().bytes);
        Harness& h = fixture.h;
        load(h);
        h.session->network.config.spool_disk() = 9;
        NetworkImage other = typical_network();
        other.at(25, {7});
        // Another change reaches the file between load and save. Byte 25 is the spool disk, 9 in
        // the session and 7 on disk, so the saved byte tells which side won.
        write_file("OC3.DAT", other.bytes);
        // The o accepts the changes, the second answer decides on replacing the newer file, and x
        // dismisses the message.
        save(h, std::string("o") + c.answer + "x");
        auto screen = h.screen();
        EXPECT_EQ(
            screen->trimmed_row(12),
            std::string("Fichier modifié depuis sa lecture, le remplacer (O/N) ?") + c.answer);
        const std::string saved = read_file("OC3.DAT");
        EXPECT_EQ(saved[25], c.replaced ? 9 : 7);
        EXPECT_EQ(screen->trimmed_row(10),
                  c.replaced ? "OC3.DAT mis à jour" : "OC3.DAT : rien n'a été écrit");
    }
}

}  // namespace
}  // namespace orbiconf::testing
