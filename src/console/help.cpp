#include "console/help.hpp"

#include <algorithm>
#include <string>

#include "platform/cp437_text.hpp"

namespace orbiconf::console {
namespace {

// The keys the console itself handles on every screen.
constexpr std::string_view kCommonLines[] = {
    "Ctrl+L : redessine l'écran"_cp437,
    "Ctrl+Z : suspend le programme (fg pour le reprendre)",
    "Ctrl+C : quitte le programme sans rien écrire"_cp437,
};
// Once the file is written, Ctrl+C no longer loses anything.
constexpr std::string_view kCommonLinesAfterSave[] = {
    kCommonLines[0],
    kCommonLines[1],
    "Ctrl+C : quitte le programme (le fichier est déjà écrit)"_cp437,
};
constexpr std::string_view kCloseLine = "Une touche pour revenir";

constexpr HelpText kNoHelp{"Aide", {}};

// Box drawing characters of code page 437.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';

// Rows of the box besides the screen's own lines: two borders, a blank line before the
// common keys, the common keys, a blank line and the closing line.
constexpr std::size_t kFixedRows = 2 + 1 + std::size(kCommonLines) + 1 + 1;
constexpr std::size_t kMaxInnerWidth = kScreenColumns - 4;

}  // namespace

std::vector<OverlayLine> help_box(const HelpText& help, int cursor_row) {
    const std::size_t room = kScreenRows - kFixedRows;
    std::vector<std::string_view> body(help.lines.begin(), help.lines.end());
    body.insert(body.end(), help.shared.begin(), help.shared.end());
    body.insert(body.end(), help.editing.begin(), help.editing.end());
    body.resize(std::min(body.size(), room));
    if (!body.empty()) body.emplace_back();
    const auto& common = help.file_written ? kCommonLinesAfterSave : kCommonLines;
    body.insert(body.end(), std::begin(common), std::end(common));
    body.emplace_back();
    body.push_back(kCloseLine);

    std::size_t width = help.title.size() + 2;
    for (std::string_view line : body) width = std::max(width, line.size());
    width = std::min(width, kMaxInnerWidth);

    const int rows = static_cast<int>(body.size() + 2);
    int top = 1 + (kScreenRows - rows) / 2;
    if (cursor_row >= top && cursor_row < top + rows) {
        if (cursor_row + rows <= kScreenRows) {
            top = cursor_row + 1;
        } else if (cursor_row - rows >= 1) {
            top = cursor_row - rows;
        }
    }
    const int left = 1 + (kScreenColumns - static_cast<int>(width + 4)) / 2;

    std::vector<OverlayLine> box;
    std::string title = " " + std::string(help.title.substr(0, width - 2)) + " ";
    std::string border(width + 2, kHorizontal);
    border.replace((border.size() - title.size()) / 2, title.size(), title);
    box.push_back({top, left, kTopLeft + border + kTopRight});
    int row = top + 1;
    for (std::string_view line : body) {
        std::string text(line.substr(0, width));
        text.resize(width, ' ');
        box.push_back({row++, left, std::string(1, kVertical) + " " + text + " " + kVertical});
    }
    box.push_back({row, left, kBottomLeft + std::string(width + 2, kHorizontal) + kBottomRight});
    return box;
}

void show_help(Console& console) {
    const HelpText& help = console.help() != nullptr ? *console.help() : kNoHelp;
    std::vector<OverlayLine> box = help_box(help, console.mirror().row());
    // The cursor waits after the closing line, the last line inside the box.
    const OverlayLine& closing = box[box.size() - 2];
    const int cursor_row = closing.row;
    const int cursor_column = closing.column + 2 + static_cast<int>(kCloseLine.size());
    console.open_overlay(std::move(box), cursor_row, cursor_column);
    console.read_dos_key();
    console.close_overlay();
}

}  // namespace orbiconf::console
