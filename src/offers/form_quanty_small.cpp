#include "offers/form_quanty_small.h"

#include "offers/named_control.h"
#include "offers/stock_status.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/input_dialog.h"
#include "util/number_text.h"
#include "util/trade_limits.h"

#include <QVBoxLayout>

namespace {
constexpr int kPaddedRows = 20;
constexpr int kDrugColumn = 0;
constexpr int kRatioColumn = 3;
constexpr int kColumns = 4;
} // namespace

StockStatusView::StockStatusView(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormQuantySmall"));
    setWindowTitle(QStringLiteral("حالة الارصدة"));
    setLayoutDirection(Qt::RightToLeft);
    resize(720, 520);

    stockGrid_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    stockGrid_->setCols(kColumns);
    connect(stockGrid_, &FlexGrid::Click, this, &StockStatusView::rowClicked);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(stockGrid_);

    load();
}

void StockStatusView::load() {
    SetColumnWidths(*stockGrid_, QStringLiteral("4000-2000-2000"));
    CenterAllColumns(*stockGrid_);
    const QStringList headers{QStringLiteral("الصنف"), QStringLiteral("الرصيد"),
                              QStringLiteral("المحجوز"), QStringLiteral("النسبة")};
    for (int col = 0; col < headers.size(); ++col)
        stockGrid_->setTextMatrix(0, col, headers.at(col));

    const std::vector<StockRow> rows = ListStockStatus();
    stockGrid_->setRows(1);
    {
        GridFill fill(*stockGrid_);
        for (const StockRow& row : rows) {
            fill.add({row.drugname, row.offered, row.reserved,
                      StockRatioText(ReadNumber(row.offered), ReadNumber(row.reserved))});
        }
    }
    SortGrid(*stockGrid_, kRatioColumn, QStringLiteral("321"));
    if (stockGrid_->Rows() < kPaddedRows)
        stockGrid_->setRows(kPaddedRows);
}

void StockStatusView::rowClicked() {
    const QString drug = stockGrid_->TextMatrix(stockGrid_->Row(), kDrugColumn);
    const InputAnswer answer = AskInput(QStringLiteral("عدل الكمية المحجوزة "));
    const double quantity = ReadNumber(answer.text);
    if (!answer.given() || !IsQuantityInRange(quantity))
        return;
    SetOfferQuantity(drug, quantity);
    load();
}
