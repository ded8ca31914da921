#pragma once

#include <QList>
#include <QStringList>

class FlexGrid;

// Keeps the user's place in a grid across a refill: the selected row, found again by the
// texts of its key columns wherever the refill put it, the current column, and the scroll
// position. Made before the refill; puts the place back when it goes.
class KeptGridPlace {
public:
    KeptGridPlace(FlexGrid& grid, QList<int> keyColumns);
    ~KeptGridPlace();
    KeptGridPlace(const KeptGridPlace&) = delete;
    KeptGridPlace& operator=(const KeptGridPlace&) = delete;

private:
    QStringList keyOf(int row) const;

    FlexGrid& grid_;
    QList<int> keyColumns_;
    QStringList selectedKey_; // empty when no data row was selected
    int selectedRow_ = 0;     // of the grid, 1 for the first data row
    int currentColumn_ = 0;
    bool clickedRowSelected_ = false;
    int vertical_ = 0;
    int horizontal_ = 0;
};
