/*
 * Checks the arithmetic that splits a numbered list into pages, where pages count from 0 and items
 * from 1. Moves change the pager's own page and stop at both ends, while the span only reports
 * which items the page shows.
 */
#include "lists/pager.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orbiconf::testing {
namespace {

TEST(Pager, NextPreviousLast) {
    struct Case {
        int count;
        int page;
        int next;
        int previous;
        int last;
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0}, {4, 0, 0, 0, 0}, {5, 0, 1, 0, 1},
        {5, 1, 1, 0, 1}, {9, 0, 1, 0, 2}, {20, 3, 4, 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " page " + std::to_string(c.page));
        lists::Pager pager{4, c.page};
        pager.next(c.count);
        EXPECT_EQ(pager.page, c.next);
        // Each move changes the page, so it is put back before the next one is tried.
        pager.page = c.page;
        pager.previous();
        EXPECT_EQ(pager.page, c.previous);
        pager.page = c.page;
        pager.to_last(c.count);
        EXPECT_EQ(pager.page, c.last);
    }
}

TEST(Pager, SignaturePagesOfThree) {
    lists::Pager pager{3};
    pager.to_last(4);
    EXPECT_EQ(pager.page, 1);
    pager.next(4);
    EXPECT_EQ(pager.page, 1);
}

TEST(Pager, SpanOfThePageShown) {
    struct Case {
        int per_page;
        int page;
        int count;
        int first;
        int last;
    };
    // Page 5 of three items starts at 5 * 3 + 1 = 16 and is cut to the 16 items. An empty page has
    // its last below its first, as 1 to 0, also for page -1.
    const Case cases[] = {
        {4, 0, 5, 1, 4},    {4, 1, 5, 5, 5},  {4, 0, 0, 1, 0},
        {3, 5, 16, 16, 16}, {3, 2, 16, 7, 9}, {3, -1, 4, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.per_page) + " " + std::to_string(c.page) + " " +
                     std::to_string(c.count));
        const lists::PageSpan span = lists::Pager{c.per_page, c.page}.span(c.count);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last);
    }
}

TEST(Pager, NoPageSizeNeverLoops) {
    lists::Pager pager{0};
    pager.to_last(20);
    EXPECT_EQ(pager.page, 0);
    pager.after_removal(19);
    EXPECT_EQ(pager.page, 0);
}

}  // namespace
}  // namespace orbiconf::testing
