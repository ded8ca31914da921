#include "offers/form_quanty_small.h"

#include "data/field_text.h"
#include "offers/named_control.h"
#include "offers/stock_status.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/input_dialog.h"
#include "util/number_text.h"

#include <QVBoxLayout>

namespace {
constexpr int kPaddedRows = 20;
}

FormQuantySmall::FormQuantySmall(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormQuantySmall"));
    setWindowTitle(QStringLiteral("حالة الارصدة"));
    setLayoutDirection(Qt::RightToLeft);
    resize(720, 520);

    xxx_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    xxx_->setCols(4);
    connect(xxx_, &FlexGrid::Click, this, &FormQuantySmall::rowClicked);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(xxx_);

    load();
}

void FormQuantySmall::load() {
    SetColumnWidths(*xxx_, QStringLiteral("4000-2000-2000"));
    CenterAllColumns(*xxx_);
    const QStringList headers{QStringLiteral("الصنف"), QStringLiteral("الرصيد"),
                              QStringLiteral("المحجوز"), QStringLiteral("النسبة")};
    for (int col = 0; col < headers.size(); ++col)
        xxx_->setTextMatrix(0, col, headers.at(col));

    const std::vector<StockRow> rows = ListStockStatus();
    xxx_->setRows(1);
    {
        GridFill fill(*xxx_);
        for (const StockRow& row : rows) {
            fill.add({row.drugname, row.offered, row.reserved,
                      StockRatioText(ReadNumber(row.offered), ReadNumber(row.reserved))});
        }
    }
    SortGrid(*xxx_, 3, QStringLiteral("321"));
    if (xxx_->Rows() < kPaddedRows)
        xxx_->setRows(kPaddedRows);
}

void FormQuantySmall::rowClicked() {
    const QString drug = xxx_->TextMatrix(xxx_->Row(), 0);
    // A dialog closed from its frame must not bring back an earlier answer.
    InputBoxResult.clear();
    const QString answer = AskInput(QStringLiteral("عدل الكمية المحجوزة "));
    const double quantity = ReadNumber(answer);
    if (IsCancelledInput(answer) || !(quantity > 0) || !FitsRealColumn(quantity))
        return;
    SetOfferQuantity(drug, quantity);
    load();
}
