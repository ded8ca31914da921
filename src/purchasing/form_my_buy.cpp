/*
 * Builds a dialog that lists the acting account's own order lines in a seven-column grid, with the
 * savings of this month and of the last twelve months below it. The constructor lays out the grid
 * and labels, writes the header row, and then fills the grid with up to 500 lines and the two
 * savings. A click in the arrival column flips that line's arrival mark through SetArrivalMark,
 * and the grid changes only when the database accepted it. The grid is kept at 25 rows or more,
 * with blank rows after the last line.
 */
#include "purchasing/form_my_buy.h"

#include "data/field_text.h"
#include "data/gateway.h"
#include "purchasing/purchase_history.h"
#include "session/current_account.h"
#include "util/clock.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/named_control.h"
#include "util/number_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kDrugColumn = 0;
constexpr int kWarehouseColumn = 3;
constexpr int kArrivalColumn = 5;
// How many order lines the constructor asks PurchaseHistory for.
constexpr int kListedLines = 500;
// Row count that the grid is padded up to, so a short or empty history still shows a full grid.
constexpr int kGridRows = 25;
} // namespace

MyPurchases::MyPurchases(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormMyBuy"));
    setWindowTitle(QStringLiteral("نحن طلبنا"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(820, 600);

    linesGrid_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    linesGrid_->setCols(7);
    linesGrid_->setRows(kGridRows);
    connect(linesGrid_, &FlexGrid::Click, this, &MyPurchases::toggleArrivalMark);
    monthSaving_ = NamedControl<QLabel>(QStringLiteral("LLLSavingMonth"), this);
    yearSaving_ = NamedControl<QLabel>(QStringLiteral("LLLSavingYear"), this);
    auto* savings = new QHBoxLayout;
    savings->addWidget(new QLabel(QStringLiteral("وفرت الخصومات هذا الشهر"), this));
    savings->addWidget(monthSaving_);
    savings->addSpacing(24);
    savings->addWidget(new QLabel(QStringLiteral("وفي آخر 12 شهرا"), this));
    savings->addWidget(yearSaving_);
    savings->addStretch();
    for (QLabel* value : {monthSaving_, yearSaving_})
        value->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #1b7a2e; }"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(linesGrid_);
    layout->addLayout(savings);

    const QStringList headers{QStringLiteral("الصنف"),   QStringLiteral("الخصم"),
                              QStringLiteral("المطلوب"), QStringLiteral("المورد"),
                              QStringLiteral("التاريخ"), QStringLiteral("وصلنا"),
                              QStringLiteral("تنفيذ")};
    for (int c = 0; c < headers.size(); ++c)
        linesGrid_->setTextMatrix(0, c, headers.at(c));
    linesGrid_->setColWidth(kDrugColumn, 3000);
    linesGrid_->setColWidth(kWarehouseColumn, 3000);
    CenterFlexColumns(*linesGrid_);
    ShowLastData(kListedLines);
    showSavings();
}

void MyPurchases::showSavings() {
    const auto savings = PurchaseSavings(DbConnection(), ActingAccount(), Now().date());
    // When the savings can't be read, a default PeriodSavings is shown in its place, so the labels
    // still get a value.
    const PeriodSavings shown = savings.value_or(PeriodSavings{});
    monthSaving_->setText(MoneyText(shown.month) + QStringLiteral(" جنيه"));
    yearSaving_->setText(MoneyText(shown.twelveMonths) + QStringLiteral(" جنيه"));
}

void MyPurchases::ShowLastData(int coutDrugs) {
    const auto lines = PurchaseHistory(DbConnection(), ActingAccount(), coutDrugs);
    // On a failed read or an empty history the grid keeps whatever it showed before, including its
    // header row.
    if (!lines || lines->empty())
        return;
    // Cutting the grid to one row keeps the header row and drops the old lines before the new ones
    // are filled in.
    linesGrid_->setRows(1);
    {
        GridFill fill(*linesGrid_);
        for (const PurchaseLine& line : *lines) {
            fill.add({line.drugname, line.diskout, line.quant, line.storegomla, line.datee,
                      line.oksaidaly, line.okmagzan});
        }
    }
    // For example, 12 lines take 13 rows with the header and are padded to 25, while 500 lines
    // take 501 rows and stay that way.
    if (linesGrid_->Rows() < kGridRows)
        linesGrid_->setRows(kGridRows);
}

void MyPurchases::toggleArrivalMark() {
    const int row = linesGrid_->Row();
    const QString drug = linesGrid_->TextMatrix(row, kDrugColumn);
    // Padding rows have no drug name, so clicks on them and in any other column are ignored.
    if (linesGrid_->Col() != kArrivalColumn || drug.isEmpty())
        return;
    // An empty cell means the line is not yet marked, so this click marks it; a cell that holds
    // "ok" is cleared.
    const bool arrived = linesGrid_->TextMatrix(row, kArrivalColumn).isEmpty();
    if (!SetArrivalMark(DbConnection(), ActingAccount(), drug,
                        linesGrid_->TextMatrix(row, kWarehouseColumn), arrived))
        return; // the gateway has told the user

    linesGrid_->setTextMatrix(row, kArrivalColumn, arrived ? QStringLiteral("ok") : QString());
}
