#include "purchasing/form_my_buy.h"

#include "app/current_account.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "purchasing/buyer.h"
#include "purchasing/purchase_history.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"

#include <QVBoxLayout>

namespace {
constexpr int kDrugColumn = 0;
constexpr int kWarehouseColumn = 3;
constexpr int kArrivalColumn = 5;
constexpr int kListedLines = 500;
constexpr int kGridRows = 25;
} // namespace

FormMyBuy::FormMyBuy(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormMyBuy"));
    setWindowTitle(QStringLiteral("نحن طلبنا"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(820, 600);

    xxx_ = new FlexGrid(this);
    xxx_->setObjectName(QStringLiteral("XXX"));
    xxx_->setCols(7);
    xxx_->setRows(kGridRows);
    connect(xxx_, &FlexGrid::Click, this, &FormMyBuy::toggleArrivalMark);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(xxx_);

    const QStringList headers{QStringLiteral("الصنف"),   QStringLiteral("الخصم"),
                              QStringLiteral("المطلوب"), QStringLiteral("المورد"),
                              QStringLiteral("التاريخ"), QStringLiteral("وصلنا"),
                              QStringLiteral("تنفيذ")};
    for (int c = 0; c < headers.size(); ++c)
        xxx_->setTextMatrix(0, c, headers.at(c));
    xxx_->setColWidth(kDrugColumn, 3000);
    xxx_->setColWidth(kWarehouseColumn, 3000);
    CenterFlexColumns(*xxx_);
    ShowLastData(kListedLines);
}

void FormMyBuy::ShowLastData(int coutDrugs) {
    const auto lines = PurchaseHistory(BuyerFromAccount(CurrentAccount).number, coutDrugs);
    if (!lines || lines->empty())
        return;
    xxx_->setRows(1);
    {
        GridFill fill(*xxx_);
        for (const PurchaseLine& line : *lines) {
            fill.add({line.drugname, line.diskout, line.quant, line.storegomla, line.datee,
                      line.oksaidaly, line.okmagzan});
        }
    }
    if (xxx_->Rows() < kGridRows)
        xxx_->setRows(kGridRows);
}

void FormMyBuy::toggleArrivalMark() {
    const int row = xxx_->Row();
    const QString drug = xxx_->TextMatrix(row, kDrugColumn);
    if (xxx_->Col() != kArrivalColumn || drug.isEmpty())
        return;
    const bool arrived = xxx_->TextMatrix(row, kArrivalColumn).isEmpty();
    if (const auto error = SetArrivalMark(BuyerFromAccount(CurrentAccount).number, drug,
                                          xxx_->TextMatrix(row, kWarehouseColumn), arrived)) {
        ShowMessage(*error);
        return;
    }
    xxx_->setTextMatrix(row, kArrivalColumn, arrived ? QStringLiteral("ok") : QString());
}
