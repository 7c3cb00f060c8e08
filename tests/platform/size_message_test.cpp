/*
 * Checks the text of size_message, which takes the columns and rows of a window and those needed,
 * and returns a French message wrapped with CR LF to fit. lines_of and words_of take a message
 * apart again, and characters measures a line in UTF-8 characters instead of bytes. The message
 * for a window of 200 columns stays on one line and serves as the reference for the wrapped ones.
 */
#include "platform/size_message.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orbiconf::testing {
namespace {

std::vector<std::string> lines_of(const std::string& message) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = message.find("\r\n", start);
        // On the last line end is npos, and npos - start is still at least the length left, so
        // substr stops at the end of the text. An empty message gives one empty line.
        lines.push_back(message.substr(start, end - start));
        if (end == std::string::npos) return lines;
        start = end + 2;
    }
}

std::size_t characters(const std::string& text) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have 10 as their top two bits and are not counted: "Fenêtre" is 8
    // bytes but 7 characters.
    for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// The words of a text, the glued blanks counted as blanks.
std::vector<std::string> words_of(std::string text) {
    // The no-break space is the two bytes C2 A0. Once each is a plain blank, the numbers and the x
    // between them become words of their own.
    for (std::size_t at; (at = text.find("\xc2\xa0")) != std::string::npos;)
        text.replace(at, 2, " ");
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (end > start) words.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return words;
}

TEST(SizeMessage, WholeOnOneLineInAWideWindow) {
    EXPECT_EQ(platform::size_message(200, 10, 80, 25),
              "Fen\xc3\xaatre de 200\xc2\xa0x\xc2\xa0"
              "10\xc2\xa0: orbiconf a besoin d'au moins 80 "
              "colonnes et 25 lignes. Agrandissez la fen\xc3\xaatre (\xc3\x89"
              "chap pour quitter).");
}

// Every line fits the window, no word is cut, and the words are all there in order.
TEST(SizeMessage, WrappedAtWordsForTheWindow) {
    const std::vector<std::string> words = words_of(platform::size_message(200, 10, 80, 25));
    struct Case {
        int columns, rows;
    };
    for (const Case c :
         {Case{80, 24}, Case{79, 25}, Case{60, 25}, Case{40, 10}, Case{24, 20}, Case{16, 20}}) {
        SCOPED_TRACE(std::to_string(c.columns) + " x " + std::to_string(c.rows));
        const std::string message = platform::size_message(c.columns, c.rows, 80, 25);
        std::vector<std::string> rewrapped;
        for (const std::string& line : lines_of(message)) {
            EXPECT_LE(characters(line), static_cast<std::size_t>(c.columns)) << line;
            EXPECT_NE(line.front(), ' ');
            EXPECT_NE(line.back(), ' ');
            for (const std::string& word : words_of(line)) rewrapped.push_back(word);
        }
        std::vector<std::string> expected = words_of(platform::size_message(200, 10, 80, 25));
        // The reference begins with Fenêtre, de, 200, x, 10, so word 2 is the columns and word 4
        // the rows; the other words must be the same for each window.
        expected[2] = std::to_string(c.columns);
        expected[4] = std::to_string(c.rows);
        EXPECT_EQ(rewrapped, expected);
    }
    // In 80 x 24 the message once broke inside "Agrandissez".
    const std::vector<std::string> lines = lines_of(platform::size_message(80, 24, 80, 25));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1],
              "Agrandissez la fen\xc3\xaatre (\xc3\x89"
              "chap pour quitter).");
}

TEST(SizeMessage, NeverMoreLinesThanTheWindowHas) {
    // The text is over 100 characters long and would take far more than 3 lines of 12 columns, so
    // it is the row count that limits it here.
    EXPECT_EQ(lines_of(platform::size_message(12, 3, 80, 25)).size(), 3u);
    EXPECT_EQ(lines_of(platform::size_message(12, 1, 80, 25)).size(), 1u);
}

// A word wider than the window is cut where the window ends, never past it.
TEST(SizeMessage, WordWiderThanTheWindowIsCut) {
    for (const std::string& line : lines_of(platform::size_message(5, 40, 80, 25))) {
        EXPECT_LE(characters(line), 5u) << line;
        EXPECT_FALSE(line.empty());
    }
    // Five of the 7 characters fill the first line. They take 6 bytes, so a cut counted in bytes
    // would end one letter too early.
    EXPECT_EQ(lines_of(platform::size_message(5, 40, 80, 25))[0], "Fen\xc3\xaat");
}

}  // namespace
}  // namespace orbiconf::testing
