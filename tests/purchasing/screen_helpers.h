#pragma once

#include "session/current_account.h"
#include "util/clock.h"
#include "util/flex_grid.h"

#include <QtTest>

// The pharmacy the screen tests log in as.
inline void LogInPharmacy() {
    CurrentAccount.blank();
    CurrentAccount.storeid = QStringLiteral("1001");
    CurrentAccount.storename = QStringLiteral("صيدلية النور");
    CurrentAccount.storetype = 1;
    CurrentAccount.mohafaza = QStringLiteral("القاهرة");
    CurrentAccount.markaz = QStringLiteral("مصر الجديدة");
}

// The program's clock at that time of one day.
inline void SetTime(const QTime& time) {
    SetClock([time] { return QDateTime(QDate(2024, 5, 1), time); });
}

// A mouse click on a data cell of a shown grid.
inline void ClickCell(FlexGrid& grid, int row, int col) {
    const QModelIndex index = grid.model()->index(row - 1, col);
    grid.scrollTo(index);
    const QRect rect = grid.visualRect(index);
    QVERIFY2(rect.width() > 0, "the cell is not visible");
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, rect.center());
}

// The texts of one column of the data rows.
inline QStringList GridColumn(const FlexGrid& grid, int col) {
    QStringList texts;
    for (int row = 1; row < grid.Rows(); ++row)
        texts.append(grid.TextMatrix(row, col));
    return texts;
}
