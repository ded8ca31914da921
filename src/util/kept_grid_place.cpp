#include "util/kept_grid_place.h"

#include "util/flex_grid.h"

#include <QScrollBar>
#include <cstdlib>

KeptGridPlace::KeptGridPlace(FlexGrid& grid, QList<int> keyColumns)
    : grid_(grid), keyColumns_(std::move(keyColumns)) {
    const QModelIndex current = grid_.currentIndex();
    if (current.isValid()) {
        selectedRow_ = current.row() + 1;
        currentColumn_ = current.column();
        selectedKey_ = keyOf(selectedRow_);
        clickedRowSelected_ = grid_.Row() == selectedRow_;
    }
    vertical_ = grid_.verticalScrollBar()->value();
    horizontal_ = grid_.horizontalScrollBar()->value();
}

QStringList KeptGridPlace::keyOf(int row) const {
    QStringList key;
    for (const int col : keyColumns_)
        key.append(grid_.TextMatrix(row, col));
    return key;
}

KeptGridPlace::~KeptGridPlace() {
    // The row of that key nearest to where it was: rows of equal keys keep their order.
    int found = 0;
    if (!selectedKey_.isEmpty()) {
        for (int row = 1; row < grid_.Rows(); ++row) {
            if (keyOf(row) == selectedKey_ &&
                (found == 0 || std::abs(row - selectedRow_) < std::abs(found - selectedRow_)))
                found = row;
        }
    }
    if (found > 0) {
        grid_.setCurrentIndex(grid_.model()->index(found - 1, currentColumn_));
        if (clickedRowSelected_)
            grid_.setRow(found);
    }
    // The scroll range follows the new rows only once the view has laid them out.
    grid_.doItemsLayout();
    grid_.verticalScrollBar()->setValue(vertical_);
    grid_.horizontalScrollBar()->setValue(horizontal_);
}
