#pragma once

namespace orbiconf::lists {

// The entries a page shows, first to last (none when last < first).
struct PageSpan {
    int first = 1;
    int last = 0;
};

// Which page of a numbered list is on screen. It belongs to the list screen that is open and
// is given the list's count at each step, so the count keeps one home.
struct Pager {
    int per_page = 1;
    int page = 0;

    // Up to per_page entries from page x per_page + 1, never past count.
    PageSpan span(int count) const;
    // Forward when entries follow the page; else nothing.
    void next(int count);
    // Back when not on the first page; else nothing.
    void previous();
    // Forward to the page that holds entry count.
    void to_last(int count);
    // Back one page when the page shown has lost its last entry and entries remain.
    void after_removal(int count);
};

}  // namespace orbiconf::lists
