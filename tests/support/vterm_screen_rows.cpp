// What VtermScreen derives from its cells, the same over libvterm and over the Windows
// build's own screen.
#include <string>

#include "support/vterm_screen.hpp"

namespace orbiconf::testing {
namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

}  // namespace

std::string VtermScreen::row(int row) const {
    return text(row, 1, kColumns);
}

std::string VtermScreen::trimmed_row(int row) const {
    std::string line = this->row(row);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

bool VtermScreen::reverse_span(int row, int first, int last) const {
    for (int c = first; c <= last; ++c) {
        if (!reverse(row, c)) return false;
    }
    return true;
}

std::string VtermScreen::dump() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
        out += trimmed_row(r);
        out += '\n';
    }
    return out;
}

}  // namespace orbiconf::testing
