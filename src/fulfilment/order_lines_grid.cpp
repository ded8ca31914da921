/*
 * Sets up and fills the order-lines grid that the fulfilment screens share, and saves it to the
 * desktop. ShowOrderLines reads through ReadOrderLines with a filter built in the order store and
 * adds each line as one row through GridFill, in LineColumn order. It keeps the window repainting
 * while a long list loads.
 */
#include "fulfilment/order_lines_grid.h"

#include "data/gateway.h"
#include "fulfilment/order_store.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/excel_export.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/wait_cursor.h"

#include <QCoreApplication>

namespace {

constexpr int kEmptyRows = 29;
// With 12,000 lines, events are handled after the 5,000th line and again after the 10,000th.
constexpr int kRowsBetweenEvents = 5000;

} // namespace

void SetUpOrderLinesGrid(FlexGrid& grid, int cols, const QString& widths) {
    grid.setCols(cols);
    const QStringList headers{QStringLiteral("الصنف"),   QStringLiteral("الخصم"),
                              QStringLiteral("المطلوب"), QStringLiteral("الصيدلية"),
                              QStringLiteral("التاريخ"), QStringLiteral("نفذنا")};
    // Only the first six columns get a header; the pharmacy-number column, when the caller asks
    // for it, stays untitled.
    for (int c = 0; c < headers.size(); ++c)
        grid.setTextMatrix(0, c, headers[c]);
    SetColumnWidths(grid, widths);
    CenterAllColumns(grid);
}

bool ShowOrderLines(FlexGrid& grid, const OrderLineFilter& filter) {
    const WaitCursor wait;
    // Shrinking to the header row first drops the previous list, so the 29 rows added back are
    // blank.
    grid.setRows(1);
    grid.setRows(1 + kEmptyRows);
    GridFill fill(grid);
    return ReadOrderLines(DbConnection(), filter,
                          [&fill](OrderLine&& line) {
                              // Seven values in LineColumn order; the last, the pharmacy's account
                              // number, lands in the PharmacyNumber column.
                              fill.add({line.drugname, line.diskout, line.quant, line.storecut,
                                        line.datee, line.okmagzan, line.storeid});
                              // Keep the window painted on a long list; clicks wait, so that no
                              // other list starts while this one is being read.
                              if (fill.count() % kRowsBetweenEvents == 0)
                                  QCoreApplication::processEvents(
                                      QEventLoop::ExcludeUserInputEvents);
                          })
        .has_value();
}

void SaveOrderLinesOnDesktop(const FlexGrid& grid, const QString& prefix) {
    // The hour is the finest part of the name, so a second save within the same hour gets the same
    // name.
    if (ExportGridToExcel(grid, prefix + Now().toString(QStringLiteral("yyMMddHH"))))
        ShowMessage(QStringLiteral("تم الحفظ علي سطح مكتبك"));
    else
        ShowMessage(QStringLiteral("لم يتم حفظ الملف علي سطح مكتبك: قد يكون مفتوحا في برنامج اخر"),
                    MessageIcon::Exclamation);
}
