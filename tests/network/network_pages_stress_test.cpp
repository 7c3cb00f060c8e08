// Files from anywhere and keys of any kind through the three pages: nothing is read or
// written past the 16 records or the 10 drives, whatever the bytes hold.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "network/network_editor.hpp"
#include "network/network_file.hpp"
#include "network/network_fixtures.hpp"
#include "support/harness.hpp"

namespace orbiconf::testing {
namespace {

std::string random_keys(std::mt19937& random, int count) {
    const std::string keys[] = {kUp,  kDown, kLeft,  kRight,      "+",    "-",     "Q",
                                "A",  "R",   "M",    "\r",        " ",    ":",     ".",
                                "1",  "7",   "9",    "C",         "J",    "F",     "\x19",
                                "\n", "1\r", "17\r", "JEU.MO5\r", "3:AB", "\x1b[H"};
    std::uniform_int_distribution<std::size_t> pick(0, std::size(keys));
    std::uniform_int_distribution<int> byte(0, 255);
    std::string typed;
    for (int i = 0; i < count; ++i) {
        const std::size_t k = pick(random);
        typed += k < std::size(keys) ? keys[k] : std::string(1, static_cast<char>(byte(random)));
    }
    return typed;
}

TEST(NetworkPagesStress, AnyFileAndAnyKeysStayInsideTheRecords) {
    std::mt19937 random(20240607);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::string file(732, '\0');
        for (char& c : file) c = static_cast<char>(byte(random));
        // Counts around the 16 records come often.
        if (round % 3 == 0) file[27] = static_cast<char>(14 + round % 5);

        Harness h;
        // The labels of an earlier run, which no network page may touch.
        auto& labels = h.session->labels;
        for (auto& label : labels.entries) label.bytes.fill(0xA5);
        labels.count = 20;
        h.context().target_machine = std::nullopt;
        services::set_current_name(h.context().current_file, "OC3.DAT");
        const auto* data = reinterpret_cast<const std::uint8_t*>(file.data());
        ASSERT_EQ(network::NetworkCodec::parse({data, file.size()}, h.session->network),
                  files::ParseResult::parsed);
        const std::uint8_t preserved[2] = {h.session->network.config.bytes[0],
                                           h.session->network.config.bytes[1]};

        h.terminal.keys(random_keys(random, 150));
        h.run([&] { network::network_pages(h.context(), h.session->network); });

        for (const auto& label : labels.entries) {
            EXPECT_EQ(std::count(label.bytes.begin(), label.bytes.end(), 0xA5), 108);
        }
        EXPECT_EQ(labels.count, 20);
        EXPECT_EQ(h.session->network.config.bytes[0], preserved[0]);
        EXPECT_EQ(h.session->network.config.bytes[1], preserved[1]);
        for (const auto& drive : h.session->network.drive_types) {
            EXPECT_TRUE(drive.is_none() || drive.is_valid_drive());
        }
        // No escape sequence of the file reached the terminal: only the console's own.
        const std::string& out = h.terminal.output();
        for (std::size_t at = out.find('\x1b'); at != std::string::npos;
             at = out.find('\x1b', at + 1)) {
            ASSERT_LT(at + 1, out.size());
            ASSERT_EQ(out[at + 1], '[');
        }
    }
}

}  // namespace
}  // namespace orbiconf::testing
