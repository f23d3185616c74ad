#include "ui/ListSortState.h"

namespace torvik {

void ListSortState::Click(int column) {
    previous_ = order_.SortColumn;
    order_.SortColumn = column;
    order_.SortDescending = previous_ == column && !order_.SortDescending;
}

int ListSortState::HeaderImage(int column) const {
    // The program list's columns are tagged 0 to 5, so no column starts
    // with the descending mark: the mark follows the direction.
    if (order_.SortColumn != column) {
        return kNoImage;
    }
    return order_.SortDescending ? 1 : 0;
}

} // namespace torvik
