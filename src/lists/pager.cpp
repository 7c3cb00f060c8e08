#include "lists/pager.hpp"

#include <algorithm>

namespace orbiconf::lists {

PageSpan Pager::span(int count) const {
    const int first = std::max(0, page) * per_page + 1;
    const int last = std::min((page + 1) * per_page, count);
    return {first, last};
}

void Pager::next(int count) {
    if ((page + 1) * per_page < count) ++page;
}

void Pager::previous() {
    if (page > 0) --page;
}

void Pager::to_last(int count) {
    // A list without a page size has one page: never loop on it.
    if (per_page <= 0) return;
    while ((page + 1) * per_page < count) ++page;
}

void Pager::after_removal(int count) {
    if (count != 0 && per_page > 0 && (count - 1) / per_page < page) --page;
}

}  // namespace orbiconf::lists
