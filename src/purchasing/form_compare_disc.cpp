/*
 * A dialog in which a pharmacy searches warehouse offers for a drug and orders from them. The
 * upper grid shows the matching offers; the lower grid shows either the pharmacy's basket or its
 * lines in delivery. Pressing Enter in the search box fills the upper grid. Clicking an offer asks
 * for a quantity and calls PlaceOrder, and every path that changes the order ends in ShowLastData,
 * which reloads the basket. Both lower views run startLowerGrid, then fillLowerGrid, then
 * showSavings, which keeps the total and savings labels in step with the rows shown. Clicking the
 * "X" cell of a basket line deletes that drug from the basket.
 */
#include "purchasing/form_compare_disc.h"

#include "data/field_text.h"
#include "data/gateway.h"
#include "purchasing/basket_store.h"
#include "purchasing/form_shortage_list.h"
#include "purchasing/offer_search.h"
#include "purchasing/order_placement.h"
#include "session/current_account.h"
#include "util/clickable_label.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/input_dialog.h"
#include "util/named_control.h"
#include "util/number_text.h"
#include "util/shell.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kBasketStatus =
    QStringLiteral("يمكنك الاستمرار في اضافة الاصناف والتعديل في الاوردر");
// Shown by ShowLinesInDelivery in place of kBasketStatus.
const QString kDeliveryStatus = QStringLiteral("تم طباعة  الاصناف وجاري توريدها من المخزن");
// Shown when PlaceOrder reports TermsChanged, after the row has been rewritten with the current
// terms.
const QString kTermsChanged =
    QStringLiteral("غير المخزن سعر او خصم هذا العرض بعد البحث، ولم يسجل الطلب.\nالسعر والخصم "
                   "الحاليان ظاهران الآن في السطر، راجعهما ثم اطلب مرة اخرى");
const QString kTooLong = QStringLiteral("بيانات هذا العرض اطول من المسموح به ولا يمكن الطلب منه");

// Upper grid columns.
constexpr int kOfferStore = 1;
// Each index is the position of that field in the fill.add call of showMatchingOffers: 0 date, 1
// store number, 2 price, 3 warehouse name, 4 discount, 5 drug, 6 quantity, 7 reserved.
constexpr int kOfferPrice = 2;
constexpr int kOfferStoreName = 3;
constexpr int kOfferDiscount = 4;
constexpr int kOfferDrug = 5;
// Lower grid columns.
constexpr int kLineDrug = 0;
// Column 7 holds the line value that is summed into the total. Column 8 holds the "X" delete mark.
// Column 9 holds oknumber, whose width of 0 hides it.
constexpr int kLineValue = 7;
constexpr int kLinePreparation = 9;

// Both grids are padded back to these row counts after each fill, so they keep their size when few
// rows come back.
constexpr int kOfferRows = 20;
constexpr int kLineRows = 25;

} // namespace

DiscountSearch::DiscountSearch(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormCompareDisc"));
    setWindowTitle(QStringLiteral("مقارنة خصومات دواء"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(980, 700);
    buildControls();
    layOutGrids();
    SelectArabicKeyboard();
    // The basket is loaded as soon as the dialog opens, before any search.
    ShowLastData();
    // Focus goes to the search box last, so typing starts there.
    textSearchDrugs_->setFocus();
}

void DiscountSearch::buildControls() {
    auto* menuBar = new QMenuBar(this);
    QMenu* edit = menuBar->addMenu(QStringLiteral("تحرير"));
    edit->setObjectName(QStringLiteral("MnuEdit"));
    QAction* deleteAll = edit->addAction(QStringLiteral("حذف كل الطلبية"));
    deleteAll->setObjectName(QStringLiteral("MnuDeleteAll"));
    // deleteWholeOrder asks for confirmation before deleting.
    connect(deleteAll, &QAction::triggered, this, &DiscountSearch::deleteWholeOrder);

    searchCaption_ =
        NamedControl<QLabel>(QStringLiteral("Label1"), QStringLiteral("ابحث عن دواء"), this);
    textSearchDrugs_ = NamedControl<QLineEdit>(QStringLiteral("TextSearchDrugs"), this);
    textSearchDrugs_->setClearButtonEnabled(true);
    searchCaption_->setBuddy(textSearchDrugs_);
    // Enter searches; the button only explains that, so it must not take Enter itself.
    searchButton_ =
        NamedControl<QPushButton>(QStringLiteral("Command1"), QStringLiteral("OK"), this);
    searchButton_->setAutoDefault(false);
    // Enter is the only way to search; the button's handler just shows a hint and returns focus to
    // the box.
    connect(textSearchDrugs_, &QLineEdit::returnPressed, this, &DiscountSearch::showMatchingOffers);
    connect(searchButton_, &QPushButton::clicked, this, [this] {
        ShowMessage(QStringLiteral("يمكنك تنفيذ البحث بالضغط انتر اثناء كتابة المقطع"));
        textSearchDrugs_->setFocus();
    });

    // Not a default button: Enter in the search box must search, never open the list.
    shortageButton_ = NamedControl<QPushButton>(QStringLiteral("CMDShortageList"),
                                                QStringLiteral("قائمة النواقص"), this);
    shortageButton_->setAutoDefault(false);
    connect(shortageButton_, &QPushButton::clicked, this, &DiscountSearch::openShortageList);

    offersGrid_ = NamedControl<FlexGrid>(QStringLiteral("Flx1"), this);
    connect(offersGrid_, &FlexGrid::Click, this, &DiscountSearch::orderFromOffer);
    // A click on this grid first fills the search box and then may delete a basket line; see
    // onLowerGridClick.
    linesGrid_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    connect(linesGrid_, &FlexGrid::Click, this, &DiscountSearch::onLowerGridClick);

    linesStatus_ = new QLabel(kBasketStatus, this);
    // Plain text, so a status is shown exactly as written.
    linesStatus_->setTextFormat(Qt::PlainText);
    linesStatus_->setObjectName(QStringLiteral("LLLMSG"));
    showBasket_ =
        MakeButtonLabel(QStringLiteral("LLLCurOrder"), QStringLiteral("الطلبية الحالية"), this);
    connect(showBasket_, &ClickableLabel::clicked, this, &DiscountSearch::ShowLastData);
    showInDelivery_ =
        MakeButtonLabel(QStringLiteral("LLLWillArrive"), QStringLiteral("جاري التوصيل"), this);
    connect(showInDelivery_, &ClickableLabel::clicked, this, &DiscountSearch::ShowLinesInDelivery);
    totalCaption_ =
        NamedControl<QLabel>(QStringLiteral("Label3"), QStringLiteral("الاجمالي"), this);
    // Starts at "0", and startLowerGrid resets it to "0" before each reload.
    total_ = NamedControl<QLabel>(QStringLiteral("LLLTOtal"), QStringLiteral("0"), this);
    total_->setMinimumWidth(90);
    total_->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #0b5a66; }"));
    // What the discounts save against the public price of the listed lines.
    savingCaption_ =
        NamedControl<QLabel>(QStringLiteral("LabelSaving"), QStringLiteral("وفرت الخصومات"), this);
    saving_ = NamedControl<QLabel>(QStringLiteral("LLLSaving"), QStringLiteral("0"), this);
    saving_->setMinimumWidth(80);
    saving_->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #1b7a2e; }"));

    auto* search = new QHBoxLayout;
    search->addWidget(searchCaption_);
    search->addWidget(textSearchDrugs_, 1);
    search->addWidget(searchButton_);
    search->addWidget(shortageButton_);
    auto* views = new QHBoxLayout;
    views->addWidget(showBasket_);
    views->addWidget(showInDelivery_);
    views->addWidget(linesStatus_, 1);
    views->addWidget(totalCaption_);
    views->addWidget(total_);
    views->addSpacing(12);
    views->addWidget(savingCaption_);
    views->addWidget(saving_);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(search);
    layout->addWidget(offersGrid_, 1);
    layout->addLayout(views);
    layout->addWidget(linesGrid_, 1);

    setTabOrder(textSearchDrugs_, offersGrid_);
    setTabOrder(offersGrid_, linesGrid_);
    setTabOrder(linesGrid_, showBasket_);
    setTabOrder(showBasket_, showInDelivery_);
    setTabOrder(showInDelivery_, searchButton_);
    setTabOrder(searchButton_, shortageButton_);
}

void DiscountSearch::layOutGrids() {
    offersGrid_->setCols(8);
    offersGrid_->setRows(kOfferRows);
    // Columns 1 (store number) and 6 (offered quantity) have width 0: they carry data for ordering
    // but are not shown.
    SetColumnWidths(*offersGrid_, QStringLiteral("1700-0-1400-3900-1500-3950-0-1300"));
    const QStringList offerHeaders{QStringLiteral("تاريخ العرض"), QStringLiteral("اقل كمية"),
                                   QStringLiteral("السعر"),       QStringLiteral("المورد"),
                                   QStringLiteral("الخصم"),       QStringLiteral("الدواء"),
                                   QStringLiteral("رصيد المخزن"), QStringLiteral("محجوز")};
    for (int c = 0; c < offerHeaders.size(); ++c)
        offersGrid_->setTextMatrix(0, c, offerHeaders.at(c));
    CenterFlexColumns(*offersGrid_);

    linesGrid_->setCols(10);
    linesGrid_->setRows(kLineRows);
    // Column 6 (store number) and column 9 (preparation number) have width 0; column 8 is narrow
    // because it only holds the "X" mark.
    SetColumnWidths(*linesGrid_, QStringLiteral("3300-1200-1200-1200-2500-2700-0-1200-500-0"));
    CenterAllColumns(*linesGrid_);
    // Eight headings for ten columns: columns 8 and 9 have no heading.
    const QStringList lineHeaders{QStringLiteral("الصنف"),  QStringLiteral("السعر"),
                                  QStringLiteral("الخصم"),  QStringLiteral("المطلوب"),
                                  QStringLiteral("المخزن"), QStringLiteral("توقيت الطلب"),
                                  QStringLiteral("المخزن"), QStringLiteral("جملة")};
    for (int c = 0; c < lineHeaders.size(); ++c)
        linesGrid_->setTextMatrix(0, c, lineHeaders.at(c));
}

void DiscountSearch::showMatchingOffers() {
    // Shrinking to the header row and growing again clears the previous results first, so a failed
    // connection, an empty box or a search with no match leaves an empty grid.
    offersGrid_->setRows(1);
    offersGrid_->setRows(kOfferRows);
    if (!OpenConnection())
        return;
    const QString typed = textSearchDrugs_->text();
    if (typed.isEmpty())
        return;
    const auto offers = SearchOffers(DbConnection(), ActingAccount(), typed);
    if (!offers || offers->empty())
        return;
    // The grid drops back to its header row so the fill starts right after it; the inner braces
    // end fill's lifetime before Rows() is read below.
    offersGrid_->setRows(1);
    offersGrid_->setCols(8);
    {
        GridFill fill(*offersGrid_);
        for (const FoundOffer& offer : *offers) {
            fill.add({offer.dates, offer.storeid, offer.price, offer.storename, offer.diskout,
                      offer.drugname, offer.quant, offer.reserved});
        }
    }
    // A search with fewer than kOfferRows matches is padded with empty rows.
    if (offersGrid_->Rows() < kOfferRows)
        offersGrid_->setRows(kOfferRows);
    // Sorted on the discount column so offers for the same drug can be compared by discount.
    SortFlexGrid(*offersGrid_, kOfferDiscount, QStringLiteral("321"));
}

void DiscountSearch::orderFromOffer() {
    const int row = offersGrid_->Row();
    // Padding rows have no warehouse name, so a click on one does nothing.
    const QString warehouse = CleanText(offersGrid_->TextMatrix(row, kOfferStoreName));
    // An empty row offers nothing, and nobody orders from their own offer.
    if (warehouse.isEmpty() || warehouse == CleanText(CurrentAccount.storename.text()))
        return;
    // The closing time is checked before the quantity is asked for.
    if (OrdersClosedAt(Now())) {
        AskYesNo(kOrdersClosedMessage, MessageIcon::Critical);
        return;
    }
    const InputAnswer answer = AskInput(QStringLiteral("ادخل الكمية المطلوب شرائها"));
    const double quantity = ReadNumber(answer.text);
    // Cancelled, closed, zero, negative or too large: nothing to do.
    if (!answer.given() || quantity <= 0 || quantity > kLargestOrderQuantity)
        return;
    // The price and discount sent are the ones the row shows. On TermsChanged, PlaceOrder has
    // filled current, and those terms are written back into the row so the next click orders at
    // them.
    const OrderRequest request{warehouse,
                               NumberText(ReadNumber(offersGrid_->TextMatrix(row, kOfferStore))),
                               CleanText(offersGrid_->TextMatrix(row, kOfferDrug)),
                               ReadNumber(offersGrid_->TextMatrix(row, kOfferDiscount)),
                               ReadNumber(offersGrid_->TextMatrix(row, kOfferPrice)),
                               quantity};
    OfferTerms current;
    switch (PlaceOrder(DbConnection(), ActingAccount(), request, Now(), &current)) {
    case OrderOutcome::ShortStock:
        ShowMessage(kShortStockMessage);
        return;
    case OrderOutcome::TermsChanged:
        offersGrid_->setTextMatrix(row, kOfferPrice, NumberText(current.price));
        offersGrid_->setTextMatrix(row, kOfferDiscount, NumberText(current.discount));
        ShowMessage(kTermsChanged, MessageIcon::Exclamation);
        return;
    case OrderOutcome::TooLong:
        ShowMessage(kTooLong);
        return;
    // A placed order and a failed one both just reload the basket; a failure shows no message
    // here.
    case OrderOutcome::Placed:
    case OrderOutcome::Failed:
        break;
    }
    ShowLastData();
}

void DiscountSearch::openShortageList() {
    ShortageListWindow window(this);
    // The basket is reloaded once the modal window has closed.
    ShowModal(window);
    ShowLastData();
}

bool DiscountSearch::startLowerGrid() {
    // The totals and rows are cleared before the connection is checked, so a failed connection
    // leaves a blank lower grid showing 0 and 0.
    total_->setText(QStringLiteral("0"));
    saving_->setText(QStringLiteral("0"));
    linesGrid_->setRows(1);
    linesGrid_->setRows(kLineRows);
    return OpenConnection();
}

void DiscountSearch::fillLowerGrid(const std::vector<BasketLine>& lines, const QString& status) {
    {
        GridFill fill(*linesGrid_);
        for (const BasketLine& line : lines) {
            // The value column shows LineValue's figure; each row gets an "X" in column 8, and
            // oknumber goes to the hidden column 9.
            fill.add({line.drugname, line.price, line.diskout, line.quant, line.storegomla,
                      FormatStamp(line.dateelong), line.storeid, NumberText(line.value),
                      QStringLiteral("X"), line.oknumber});
        }
    }
    // Prepared lines are red.
    for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
        // Row 0 is the header, so data rows run from 1 to lines.size(). Here "0" or an empty
        // oknumber reads as 0 and leaves the row uncoloured.
        if (ReadNumber(linesGrid_->TextMatrix(row, kLinePreparation)) > 0)
            ColorRow(*linesGrid_, row, QColor(255, 0, 0));
    }
    // The total is summed from the value column, so it matches the rounded figures on screen.
    total_->setText(NumberText(SumColumn(*linesGrid_, kLineValue)));
    linesStatus_->setText(status);
    if (linesGrid_->Rows() < kLineRows)
        linesGrid_->setRows(kLineRows);
}

void DiscountSearch::ShowLastData() {
    if (!startLowerGrid())
        return;
    const auto lines = CurrentOrderLines(DbConnection(), ActingAccount());
    // A failed read fills no rows but still sets the status text; savings are asked for only after
    // a successful read, so saving_ keeps its "0".
    fillLowerGrid(lines.value_or(std::vector<BasketLine>{}), kBasketStatus);
    if (lines)
        showSavings(BasketSavings(DbConnection(), ActingAccount()));
}

void DiscountSearch::ShowLinesInDelivery() {
    if (!startLowerGrid())
        return;
    const auto lines = LinesInDelivery(DbConnection(), ActingAccount());
    // The same steps as ShowLastData, but for prepared lines, with the delivery status and
    // delivery savings.
    fillLowerGrid(lines.value_or(std::vector<BasketLine>{}), kDeliveryStatus);
    if (lines)
        showSavings(DeliverySavings(DbConnection(), ActingAccount()));
}

void DiscountSearch::showSavings(const std::optional<double>& savings) {
    // A failed savings query leaves the "0" set by startLowerGrid.
    if (savings)
        saving_->setText(MoneyText(*savings));
}

void DiscountSearch::onLowerGridClick() {
    const int row = linesGrid_->Row();
    const QString name = CleanText(linesGrid_->TextMatrix(row, kLineDrug));
    if (name.isEmpty())
        return;
    // The first word of the drug, ready for another search with Enter.
    textSearchDrugs_->setText(name.section(QLatin1Char(' '), 0, 0));
    // The "X" appears on every row, including lines in delivery. The preparation number keeps
    // prepared lines from being deleted, since only the "X" cell of a basket line goes on to the
    // question.
    const bool prepared = ReadNumber(linesGrid_->TextMatrix(row, kLinePreparation)) >= 1;
    if (linesGrid_->Text() != QLatin1String("X") || prepared)
        return;
    if (!AskYesNo(QStringLiteral("هل تود حذف الصنف الحالي") + QLatin1Char('\n') + name,
                  MessageIcon::Question))
        return;
    // Deletes the drug's basket lines from every warehouse, not only the clicked row's. The result
    // is not checked, and the reload shows whatever the store now holds.
    DeleteBasketDrug(DbConnection(), ActingAccount(), name);
    ShowLastData();
}

void DiscountSearch::deleteWholeOrder() {
    if (!AskYesNo(QStringLiteral("هل تود حذف كل محتويات الطلبية"), MessageIcon::Question))
        return;
    // Only basket lines go; prepared lines stay. The basket view is shown afterwards even if the
    // delivery view was open.
    DeleteBasket(DbConnection(), ActingAccount());
    ShowLastData();
}
