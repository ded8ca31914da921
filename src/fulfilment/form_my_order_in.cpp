/*
 * Shows a warehouse the order lines placed with it, beside a grid of the pharmacies that placed
 * them. The warehouse is the acting account at construction. The lower grid shows whatever filter
 * shownLines_ holds. The upper grid, when shown, lists either pharmacies with new orders, each
 * with a prepare action, or batches in preparation. An OrderWatch change restarts a single-shot
 * timer, so a quick run of changes gives one refresh; refresh waits while a grid is being filled,
 * keeps each grid's place and reloads both grids.
 */
#include "fulfilment/form_my_order_in.h"

#include "data/gateway.h"
#include "fulfilment/order_lines_grid.h"
#include "fulfilment/order_watch.h"
#include "session/current_account.h"
#include "util/clickable_label.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/kept_grid_place.h"
#include "util/named_control.h"
#include "util/named_menus.h"
#include "util/number_text.h"
#include "util/twips.h"
#include "util/wait_cursor.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The text of a new-orders row's action cell. onPharmacyClick compares the clicked cell with it,
// so the two must stay equal.
const QString kPrepare = QStringLiteral("تحضير");

// Pharmacy grid columns: a new-orders row keeps the address in column 3 and the
// action in column 4; a batch row keeps its preparation number in column 3, the wide
// one titled for it, and the address in the hidden column 5.
constexpr int kPharmacyNumber = 0;
constexpr int kPharmacyBatchNumber = 3;
constexpr int kPharmacyAction = 4;
constexpr int kPharmacyCols = 6;
// Rows the grid is reset to before a fill; fillPharmacies then grows it to at least
// kPharmacyLeastRows.
constexpr int kPharmacyRows = 20;
constexpr int kPharmacyLeastRows = 25;

// Heights in twips, turned into pixels by TwipsToPixels: the taller one with the grids split, the
// shorter one when the lines take the room.
constexpr int kSplitPharmacyHeight = 3045;
constexpr int kEnlargedPharmacyHeight = 800;
// showLastWeek starts six days before today, so today makes the seventh day.
constexpr int kDaysOfLastWeek = 7;
// A pharmacy's order comes line by line: one refresh after the last of a quick run.
constexpr int kRefreshDelayMilliseconds = 300;

// Keeps a count up while a grid is being filled.
class Loading {
public:
    // A counter rather than a flag, so each fill undoes only its own increment; refresh waits
    // while it is above zero.
    explicit Loading(int& count) : count_(count) { ++count_; }
    ~Loading() { --count_; }
    Loading(const Loading&) = delete;
    Loading& operator=(const Loading&) = delete;

private:
    int& count_;
};

// Reads the number in a grid cell and writes it back in NumberText's form, so the account number
// passed on is in that form whatever the cell shows.
QString AccountNumber(const QString& text) {
    return NumberText(ReadNumber(text));
}

} // namespace

// The warehouse is fixed here; a later change of acting account does not reach an open window.
IncomingOrders::IncomingOrders(QWidget* parent) : QDialog(parent), warehouse_(ActingAccount()) {
    setObjectName(QStringLiteral("FormMyOrderIn"));
    setWindowTitle(QStringLiteral("مطلوب من مخزننا لهذه الجهات"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(820, 600);
    buildControls();

    SetUpOrderLinesGrid(*linesGrid_, LineColumn::Count,
                        QStringLiteral("4300-1000-1000-2260-1700-1000-0"));
    // Six columns, four of them titled. Column 4 holds a new-orders row's action, and the zero
    // width hides column 5, where a batch row keeps its address.
    pharmaciesGrid_->setCols(kPharmacyCols);
    const QStringList headers{QStringLiteral("الموبايل"), QStringLiteral("الاسم"),
                              QStringLiteral("القيمة"), QStringLiteral("رقم التحضير")};
    for (int c = 0; c < headers.size(); ++c)
        pharmaciesGrid_->setTextMatrix(0, c, headers[c]);
    SetColumnWidths(*pharmaciesGrid_, QStringLiteral("2000-2000-1300-5000-1000-0"));
    CenterAllColumns(*pharmaciesGrid_);
    pharmaciesGrid_->setRows(kPharmacyRows);
    // Opens on all of the warehouse's lines; the upper grid holds only its titles until a link is
    // clicked.
    ShowData(WarehouseLines(warehouse_));

    // The timer exists before the watch is connected to it. Each change restarts it, so changes
    // less than 300 ms apart give a single refresh after the last of them.
    refreshSoon_ = new QTimer(this);
    refreshSoon_->setSingleShot(true);
    refreshSoon_->setInterval(kRefreshDelayMilliseconds);
    connect(refreshSoon_, &QTimer::timeout, this, &IncomingOrders::refresh);
    watch_ = new OrderWatch(warehouse_, this);
    connect(watch_, &OrderWatch::changed, refreshSoon_, qOverload<>(&QTimer::start));
}

void IncomingOrders::buildControls() {
    auto* menuBar = new QMenuBar(this);
    QMenu* show = AddNamedMenu(*menuBar, "MnuShow", QStringLiteral("عرض"));
    connect(AddNamedCommand(*show, "MNuLastWeek", QStringLiteral("طلبيات الاسبوع الماضي")),
            &QAction::triggered, this, &IncomingOrders::showLastWeek);
    QMenu* excel = AddNamedMenu(*menuBar, "MNuExcell", QStringLiteral("اكسيل"));
    connect(AddNamedCommand(*excel, "MNuExcellSave", QStringLiteral("حفظ في ملف اكسيل")),
            &QAction::triggered, this,
            [this] { SaveOrderLinesOnDesktop(*linesGrid_, QStringLiteral("AO-")); });

    pharmaciesGrid_ = NamedControl<FlexGrid>(QStringLiteral("XXXP"), this);
    connect(pharmaciesGrid_, &FlexGrid::Click, this, &IncomingOrders::onPharmacyClick);
    linesGrid_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    connect(linesGrid_, &FlexGrid::Click, this, &IncomingOrders::onLineClick);

    auto* label3 = MakeButtonLabel(QStringLiteral("Label3"), QStringLiteral("طلبيات جديدة"), this);
    connect(label3, &ClickableLabel::clicked, this,
            [this] { showPharmacies(PharmacyView::NewOrders); });
    auto* label2 = MakeButtonLabel(QStringLiteral("Label2"), QStringLiteral("جاري التحضير "), this);
    connect(label2, &ClickableLabel::clicked, this,
            [this] { showPharmacies(PharmacyView::InPreparation); });
    auto* selectPharmacy =
        MakeButtonLabel(QStringLiteral("LLLSelectPharmacy"), QStringLiteral("عرض الكل"), this);
    connect(selectPharmacy, &ClickableLabel::clicked, this, &IncomingOrders::showAllLines);

    auto* links = new QHBoxLayout;
    links->addWidget(label3);
    links->addWidget(label2);
    links->addStretch();
    links->addWidget(selectPharmacy);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(pharmaciesGrid_);
    layout->addLayout(links);
    layout->addWidget(linesGrid_, 1);
    setLinesEnlarged(false);

    setTabOrder(label3, label2);
    setTabOrder(label2, selectPharmacy);
    setTabOrder(selectPharmacy, pharmaciesGrid_);
    setTabOrder(pharmaciesGrid_, linesGrid_);
}

// Only the upper grid gets a fixed height; the lines grid, added with stretch 1, takes the rest.
void IncomingOrders::setLinesEnlarged(bool enlarged) {
    pharmaciesGrid_->setFixedHeight(
        TwipsToPixels(enlarged ? kEnlargedPharmacyHeight : kSplitPharmacyHeight));
}

// Keeps the filter so that refresh can re-run it, and holds the loading count while the grid
// fills.
void IncomingOrders::ShowData(const OrderLineFilter& filter) {
    const Loading loading(loading_);
    shownLines_ = filter;
    ShowOrderLines(*linesGrid_, filter);
}

// Records the view and marks the upper grid as shown, so that refresh refills it too.
void IncomingOrders::showPharmacies(PharmacyView view) {
    setLinesEnlarged(false);
    view_ = view;
    pharmaciesShown_ = true;
    const WaitCursor wait;
    fillPharmacies();
}

// While a fill is under way, the refresh is put off by another timer interval rather than dropped.
// Otherwise each grid keeps its place through a KeptGridPlace on the given columns while it is
// refilled.
void IncomingOrders::refresh() {
    if (loading_ > 0) {
        refreshSoon_->start();
        return;
    }
    if (pharmaciesShown_) {
        const KeptGridPlace place(*pharmaciesGrid_, {kPharmacyNumber, kPharmacyBatchNumber});
        fillPharmacies();
    }
    const KeptGridPlace place(*linesGrid_, {LineColumn::Drug, LineColumn::PharmacyNumber});
    ShowData(shownLines_);
}

// Copies view_ before reading. Setting the rows to 1 and back to kPharmacyRows clears the old
// rows. A failed read, already reported by the gateway, gives zero rows and an empty grid.
void IncomingOrders::fillPharmacies() {
    const Loading loading(loading_);
    const PharmacyView view = view_;
    pharmaciesGrid_->setRows(1);
    pharmaciesGrid_->setRows(kPharmacyRows);
    const auto pharmacies = ReadPharmacyOrders(DbConnection(), warehouse_, view);
    const std::size_t count = pharmacies ? pharmacies->size() : 0;
    {
        GridFill fill(*pharmaciesGrid_);
        for (std::size_t i = 0; i < count; ++i) {
            const PharmacyOrders& p = (*pharmacies)[i];
            // The value is rounded half-even to one decimal: 12.25 shows as 12.2.
            const QString value = NumberText(RoundHalfEven(p.value, 1));
            if (view == PharmacyView::NewOrders)
                fill.add({p.storeid, p.name, value, p.address, kPrepare});
            else
                fill.add({p.storeid, p.name, value, p.oknumber, QString(), p.address});
        }
    }
    // The GridFill block has ended before rows 1 to count are colored red.
    if (view == PharmacyView::InPreparation) {
        for (int row = 1; row <= static_cast<int>(count); ++row)
            ColorRow(*pharmaciesGrid_, row, QColor(Qt::red));
    }
    if (pharmaciesGrid_->Rows() < kPharmacyLeastRows)
        pharmaciesGrid_->setRows(kPharmacyLeastRows);
}

// The two tests are independent. A click on the number column shows that pharmacy's unprepared
// lines, or the batch named in column 3 when in-preparation rows are shown. A click on a cell
// reading kPrepare stamps the pharmacy's order with the current time. The new-orders list is then
// refilled whether or not that write succeeded.
void IncomingOrders::onPharmacyClick() {
    const int row = pharmaciesGrid_->Row();
    const QString pharmacy = AccountNumber(pharmaciesGrid_->TextMatrix(row, kPharmacyNumber));
    if (pharmaciesGrid_->Col() == kPharmacyNumber) {
        if (view_ == PharmacyView::InPreparation)
            ShowData(BatchLines(warehouse_, pharmacy,
                                pharmaciesGrid_->TextMatrix(row, kPharmacyBatchNumber)));
        else
            ShowData(UnpreparedLines(DbConnection(), warehouse_, pharmacy));
    }
    if (pharmaciesGrid_->Text() == kPrepare) {
        if (PreparePharmacy(DbConnection(), warehouse_, pharmacy, TimeStamp(Now())))
            ShowMessage(QStringLiteral("تم التحضير"));
        showPharmacies(PharmacyView::NewOrders);
    }
}

// The executed mark toggles only on rows with a drug name, never on empty filler rows; a click on
// the pharmacy column shows that pharmacy's contact.
void IncomingOrders::onLineClick() {
    const int row = linesGrid_->Row();
    if (linesGrid_->Col() == LineColumn::Executed &&
        !linesGrid_->TextMatrix(row, LineColumn::Drug).isEmpty())
        toggleExecutedMark(row);
    if (linesGrid_->Col() == LineColumn::Pharmacy)
        showContact(row);
}

// An empty cell means not yet executed, so the click sets the mark. The line is found by drug,
// pharmacy name and account number, and the cell changes only after the write succeeds.
void IncomingOrders::toggleExecutedMark(int row) {
    OrderLine line;
    line.drugname = linesGrid_->TextMatrix(row, LineColumn::Drug);
    line.storecut = linesGrid_->TextMatrix(row, LineColumn::Pharmacy);
    line.storeid = AccountNumber(linesGrid_->TextMatrix(row, LineColumn::PharmacyNumber));
    const bool executed = linesGrid_->TextMatrix(row, LineColumn::Executed).isEmpty();
    if (SetExecutedMark(DbConnection(), warehouse_, line, executed))
        linesGrid_->setTextMatrix(row, LineColumn::Executed,
                                  executed ? QStringLiteral("ok") : QString());
}

// Shows the stored address and storeid under their headings; nothing is shown when the read fails,
// since the gateway has reported it already.
void IncomingOrders::showContact(int row) {
    const auto contact = ReadPharmacyContact(
        DbConnection(), AccountNumber(linesGrid_->TextMatrix(row, LineColumn::PharmacyNumber)));
    if (!contact)
        return;
    ShowMessage(
        QStringLiteral("العنوان\n%1\nالمحمول\n%2\n").arg(contact->storeadress, contact->storeid));
}

// With pharmaciesShown_ false, refresh stops refilling the cleared upper grid, and the lines grid
// gets the freed height.
void IncomingOrders::showAllLines() {
    pharmaciesShown_ = false;
    pharmaciesGrid_->setRows(1);
    pharmaciesGrid_->setRows(kPharmacyRows);
    ShowData(WarehouseLines(warehouse_));
    setLinesEnlarged(true);
}

// For example, on the 10th the first day is the 4th, seven days with today. The upper grid and the
// heights are left as they are.
void IncomingOrders::showLastWeek() {
    const QString firstDay = DateStamp(Now().addDays(1 - kDaysOfLastWeek));
    ShowData(WarehouseLinesSince(warehouse_, firstDay));
}
