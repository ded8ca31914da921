/*
 * Shows the acting warehouse's stock rows in a four-column grid, with order charts for today's
 * date beside it. The constructor builds both widgets, then calls load for the grid and loadCharts
 * for the charts. load is public and can run again; rowClicked calls it after each quantity change
 * so the grid shows what the server now holds.
 */
#include "offers/form_quanty_small.h"

#include "data/field_text.h"
#include "data/gateway.h"
#include "offers/stock_status.h"
#include "offers/warehouse_week.h"
#include "offers/warehouse_week_charts.h"
#include "session/current_account.h"
#include "util/clock.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/input_dialog.h"
#include "util/named_control.h"
#include "util/number_text.h"
#include "util/trade_limits.h"

#include <QHBoxLayout>

namespace {
// Fewer rows than this are padded out, so the grid always has at least 20 rows, the header row
// included.
constexpr int kPaddedRows = 20;
constexpr int kDrugColumn = 0;
constexpr int kRatioColumn = 3;
constexpr int kColumns = 4;
} // namespace

StockStatusView::StockStatusView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormQuantySmall"));
    setWindowTitle(QStringLiteral("حالة الارصدة"));
    resize(1280, 800);

    stockGrid_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    stockGrid_->setCols(kColumns);
    connect(stockGrid_, &FlexGrid::Click, this, &StockStatusView::rowClicked);
    charts_ = new WarehouseWeekCharts(this);
    // The list where reading starts, the charts beside it.
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(stockGrid_, 1);
    layout->addWidget(charts_, 1);

    load();
    loadCharts();
}

void StockStatusView::loadCharts() {
    const ActingMember warehouse = ActingAccount();
    const QDate today = Now().date();
    // Each chart is filled only when its query returns a value; a failed query leaves that chart
    // as it was.
    if (const auto days = OrdersPerDay(DbConnection(), warehouse, today))
        charts_->showDays(*days);
    if (const auto drugs = TopOrderedDrugs(DbConnection(), warehouse, today))
        charts_->showTopDrugs(*drugs);
}

void StockStatusView::load() {
    SetColumnWidths(*stockGrid_, QStringLiteral("4000-2000-2000"));
    CenterAllColumns(*stockGrid_);
    const QStringList headers{QStringLiteral("الصنف"), QStringLiteral("الرصيد"),
                              QStringLiteral("المحجوز"), QStringLiteral("النسبة")};
    for (int col = 0; col < headers.size(); ++col)
        stockGrid_->setTextMatrix(0, col, headers.at(col));

    const auto rows = ListStockStatus(DbConnection(), ActingAccount());
    // Cutting back to the header row drops the rows of a previous load before the new ones are
    // added.
    stockGrid_->setRows(1);
    if (rows) {
        GridFill fill(*stockGrid_);
        for (const StockRow& row : *rows) {
            // The ratio is computed here from the two numbers, while the grid shows offered and
            // reserved as the text the server sent.
            fill.add({row.drugname, row.offered, row.reserved,
                      StockRatioText(ReadNumber(row.offered), ReadNumber(row.reserved))});
        }
    }
    SortGrid(*stockGrid_, kRatioColumn, QStringLiteral("321"));
    if (stockGrid_->Rows() < kPaddedRows)
        stockGrid_->setRows(kPaddedRows);
}

void StockStatusView::rowClicked() {
    // The drug comes from the first column of the grid's current row, read before the prompt
    // opens.
    const QString drug = stockGrid_->TextMatrix(stockGrid_->Row(), kDrugColumn);
    const InputAnswer answer = AskInput(QStringLiteral("عدل الكمية المحجوزة "));
    const double quantity = ReadNumber(answer.text);
    // Nothing is written when the prompt is cancelled or the quantity is outside the allowed
    // range.
    if (!answer.given() || !IsQuantityInRange(quantity))
        return;
    SetOfferQuantity(DbConnection(), ActingAccount(), drug, quantity);
    load();
}
