#include "fulfilment/form_my_order_in.h"

#include "app/current_account.h"
#include "fulfilment/order_lines_grid.h"
#include "util/clickable_label.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/number_text.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {

const QString kPrepare = QStringLiteral("تحضير");

// Pharmacy grid columns: a new-orders row keeps the address in column 3 and the
// action in column 4; a batch row keeps its preparation number in column 4 and the
// address in the hidden column 5.
constexpr int kPharmacyNumber = 0;
constexpr int kPharmacyAction = 4;
constexpr int kPharmacyCols = 6;
constexpr int kPharmacyRows = 20;
constexpr int kPharmacyLeastRows = 25;

constexpr int kTwipsPerPixel = 15;
constexpr int kSplitPharmacyHeight = 3045;
constexpr int kEnlargedPharmacyHeight = 800;
constexpr int kDaysOfLastWeek = 7;

QAction* AddCommand(QMenu* menu, const char* name, const QString& caption) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const QString& caption) {
    QMenu* menu = bar->addMenu(caption);
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}

QString AccountNumber(const QString& text) {
    return NumberText(ReadNumber(text));
}

} // namespace

FormMyOrderIn::FormMyOrderIn(QWidget* parent)
    : QDialog(parent), warehouse_(AccountNumber(CurrentAccount.storeid)) {
    setObjectName(QStringLiteral("FormMyOrderIn"));
    setWindowTitle(QStringLiteral("مطلوب من مخزننا لهذه الجهات"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(820, 600);
    buildControls();

    SetUpOrderLinesGrid(*xxx_, LineColumn::Count,
                        QStringLiteral("4300-1000-1000-2260-1700-1000-0"));
    xxxp_->setCols(kPharmacyCols);
    const QStringList headers{QStringLiteral("الموبايل"), QStringLiteral("الاسم"),
                              QStringLiteral("القيمة"), QStringLiteral("رقم التحضير")};
    for (int c = 0; c < headers.size(); ++c)
        xxxp_->setTextMatrix(0, c, headers[c]);
    SetColumnWidths(*xxxp_, QStringLiteral("2000-2000-1300-5000-1000-0"));
    CenterAllColumns(*xxxp_);
    xxxp_->setRows(kPharmacyRows);
    ShowData(WarehouseLines(warehouse_));
}

void FormMyOrderIn::buildControls() {
    auto* menuBar = new QMenuBar(this);
    QMenu* show = AddMenu(menuBar, "MnuShow", QStringLiteral("عرض"));
    connect(AddCommand(show, "MNuLastWeek", QStringLiteral("طلبيات الاسبوع الماضي")),
            &QAction::triggered, this, &FormMyOrderIn::showLastWeek);
    QMenu* excel = AddMenu(menuBar, "MNuExcell", QStringLiteral("اكسيل"));
    connect(AddCommand(excel, "MNuExcellSave", QStringLiteral("حفظ في ملف اكسيل")),
            &QAction::triggered, this,
            [this] { SaveOrderLinesOnDesktop(*xxx_, QStringLiteral("AO-")); });

    xxxp_ = new FlexGrid(this);
    xxxp_->setObjectName(QStringLiteral("XXXP"));
    connect(xxxp_, &FlexGrid::Click, this, &FormMyOrderIn::onPharmacyClick);
    xxx_ = new FlexGrid(this);
    xxx_->setObjectName(QStringLiteral("XXX"));
    connect(xxx_, &FlexGrid::Click, this, &FormMyOrderIn::onLineClick);

    auto* label3 = MakeButtonLabel(QStringLiteral("Label3"), QStringLiteral("طلبيات جديدة"), this);
    connect(label3, &ClickableLabel::clicked, this,
            [this] { showPharmacies(PharmacyView::NewOrders); });
    auto* label2 = MakeButtonLabel(QStringLiteral("Label2"), QStringLiteral("جاري التحضير "), this);
    connect(label2, &ClickableLabel::clicked, this,
            [this] { showPharmacies(PharmacyView::InPreparation); });
    auto* selectPharmacy =
        MakeButtonLabel(QStringLiteral("LLLSelectPharmacy"), QStringLiteral("عرض الكل"), this);
    connect(selectPharmacy, &ClickableLabel::clicked, this, &FormMyOrderIn::showAllLines);

    auto* links = new QHBoxLayout;
    links->addWidget(label3);
    links->addWidget(label2);
    links->addStretch();
    links->addWidget(selectPharmacy);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(xxxp_);
    layout->addLayout(links);
    layout->addWidget(xxx_, 1);
    setLinesEnlarged(false);

    setTabOrder(label3, label2);
    setTabOrder(label2, selectPharmacy);
    setTabOrder(selectPharmacy, xxxp_);
    setTabOrder(xxxp_, xxx_);
}

void FormMyOrderIn::setLinesEnlarged(bool enlarged) {
    xxxp_->setFixedHeight((enlarged ? kEnlargedPharmacyHeight : kSplitPharmacyHeight) /
                          kTwipsPerPixel);
}

void FormMyOrderIn::ShowData(const OrderLineFilter& filter) {
    ShowOrderLines(*xxx_, filter);
}

void FormMyOrderIn::showPharmacies(PharmacyView view) {
    setLinesEnlarged(false);
    view_ = view;
    const HourglassCursor hourglass;
    xxxp_->setRows(1);
    xxxp_->setRows(kPharmacyRows);
    const auto pharmacies = ReadPharmacyOrders(warehouse_, view);
    const std::size_t count = pharmacies ? pharmacies->size() : 0;
    {
        GridFill fill(*xxxp_);
        for (std::size_t i = 0; i < count; ++i) {
            const PharmacyOrders& p = (*pharmacies)[i];
            const QString value = NumberText(RoundHalfEven(p.value, 1));
            if (view == PharmacyView::NewOrders)
                fill.add({p.storeid, p.name, value, p.address, kPrepare});
            else
                fill.add({p.storeid, p.name, value, QString(), p.oknumber, p.address});
        }
    }
    if (view == PharmacyView::InPreparation) {
        for (int row = 1; row <= static_cast<int>(count); ++row)
            ColorRow(*xxxp_, row, QColor(Qt::red));
    }
    if (xxxp_->Rows() < kPharmacyLeastRows)
        xxxp_->setRows(kPharmacyLeastRows);
}

void FormMyOrderIn::onPharmacyClick() {
    const int row = xxxp_->Row();
    const QString pharmacy = AccountNumber(xxxp_->TextMatrix(row, kPharmacyNumber));
    if (xxxp_->Col() == kPharmacyNumber) {
        if (view_ == PharmacyView::InPreparation)
            ShowData(BatchLines(warehouse_, pharmacy, xxxp_->TextMatrix(row, kPharmacyAction)));
        else
            ShowData(UnpreparedLines(warehouse_, pharmacy));
    }
    if (xxxp_->Text() == kPrepare) {
        if (PreparePharmacy(warehouse_, pharmacy, TimeStamp(Now())))
            ShowMessage(QStringLiteral("تم التحضير"));
        showPharmacies(PharmacyView::NewOrders);
    }
}

void FormMyOrderIn::onLineClick() {
    const int row = xxx_->Row();
    if (xxx_->Col() == LineColumn::Executed && !xxx_->TextMatrix(row, LineColumn::Drug).isEmpty())
        toggleExecutedMark(row);
    if (xxx_->Col() == LineColumn::Pharmacy)
        showContact(row);
}

void FormMyOrderIn::toggleExecutedMark(int row) {
    OrderLine line;
    line.drugname = xxx_->TextMatrix(row, LineColumn::Drug);
    line.storecut = xxx_->TextMatrix(row, LineColumn::Pharmacy);
    line.storeid = AccountNumber(xxx_->TextMatrix(row, LineColumn::PharmacyNumber));
    const bool executed = xxx_->TextMatrix(row, LineColumn::Executed).isEmpty();
    if (SetExecutedMark(warehouse_, line, executed))
        xxx_->setTextMatrix(row, LineColumn::Executed, executed ? QStringLiteral("ok") : QString());
}

void FormMyOrderIn::showContact(int row) {
    const auto contact =
        ReadPharmacyContact(AccountNumber(xxx_->TextMatrix(row, LineColumn::PharmacyNumber)));
    if (!contact)
        return;
    ShowMessage(
        QStringLiteral("العنوان\n%1\nالمحمول\n%2\n").arg(contact->storeadress, contact->storeid));
}

void FormMyOrderIn::showAllLines() {
    xxxp_->setRows(1);
    xxxp_->setRows(kPharmacyRows);
    ShowData(WarehouseLines(warehouse_));
    setLinesEnlarged(true);
}

void FormMyOrderIn::showLastWeek() {
    const QString firstDay = DateStamp(Now().addDays(1 - kDaysOfLastWeek));
    ShowData(WarehouseLinesSince(warehouse_, firstDay));
}
