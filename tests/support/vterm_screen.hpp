#pragma once

#include <string>

struct VTerm;
struct VTermScreen;

namespace orbiconf::testing {

// A 25 x 80 screen as an independent terminal emulator (libvterm) shows the bytes a
// program wrote. Rows and columns count from 1.
class VtermScreen {
public:
    explicit VtermScreen(const std::string& bytes = {});
    ~VtermScreen();
    VtermScreen(const VtermScreen&) = delete;
    VtermScreen& operator=(const VtermScreen&) = delete;

    void feed(const std::string& bytes);

    // The row's 80 characters, in UTF-8; trimmed drops the trailing blanks.
    std::string row(int row) const;
    std::string trimmed_row(int row) const;
    // length characters from (row, column), in UTF-8.
    std::string text(int row, int column, int length) const;
    bool reverse(int row, int column) const;
    // True when every column from first to last on the row is in reverse video.
    bool reverse_span(int row, int first, int last) const;
    int cursor_row() const;
    int cursor_column() const;
    // Every row, trimmed, joined by newlines: for failure messages.
    std::string dump() const;

private:
    VTerm* vt_;
    VTermScreen* screen_;
};

}  // namespace orbiconf::testing
