#include "purchasing/form_compare_disc.h"

#include "app/current_account.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "purchasing/basket_store.h"
#include "purchasing/buyer.h"
#include "purchasing/offer_search.h"
#include "purchasing/order_placement.h"
#include "util/clickable_label.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/input_dialog.h"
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
const QString kDeliveryStatus = QStringLiteral("تم طباعة  الاصناف وجاري توريدها من المخزن");
const QString kShortStock = QStringLiteral("رصيد الدواء في المخزن غير كافي");
const QString kCutOff = QStringLiteral("بعد  الحادية عشرة مساءا لا يمكن عمل طلبيات شراء  ");
const QString kTooLong = QStringLiteral("بيانات هذا العرض اطول من المسموح به ولا يمكن الطلب منه");

// Upper grid columns.
constexpr int kOfferStore = 1;
constexpr int kOfferPrice = 2;
constexpr int kOfferStoreName = 3;
constexpr int kOfferDiscount = 4;
constexpr int kOfferDrug = 5;
// Lower grid columns.
constexpr int kLineDrug = 0;
constexpr int kLineValue = 7;
constexpr int kLinePreparation = 9;

constexpr int kOfferRows = 20;
constexpr int kLineRows = 25;
// Orders close at 23:00 and open again at midnight.
constexpr int kLastOrderHour = 22;

} // namespace

FormCompareDisc::FormCompareDisc(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormCompareDisc"));
    setWindowTitle(QStringLiteral("مقارنة خصومات دواء"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(980, 700);
    buildControls();
    layOutGrids();
    SelectArabicKeyboard();
    ShowLastData();
    textSearchDrugs_->setFocus();
}

void FormCompareDisc::buildControls() {
    auto* menuBar = new QMenuBar(this);
    QMenu* edit = menuBar->addMenu(QStringLiteral("تحرير"));
    edit->setObjectName(QStringLiteral("MnuEdit"));
    QAction* deleteAll = edit->addAction(QStringLiteral("حذف كل الطلبية"));
    deleteAll->setObjectName(QStringLiteral("MnuDeleteAll"));
    connect(deleteAll, &QAction::triggered, this, &FormCompareDisc::deleteWholeOrder);

    label1_ = new QLabel(QStringLiteral("ابحث عن دواء"), this);
    label1_->setObjectName(QStringLiteral("Label1"));
    textSearchDrugs_ = new QLineEdit(this);
    textSearchDrugs_->setObjectName(QStringLiteral("TextSearchDrugs"));
    textSearchDrugs_->setClearButtonEnabled(true);
    label1_->setBuddy(textSearchDrugs_);
    // Enter searches; the button only explains that, so it must not take Enter itself.
    command1_ = new QPushButton(QStringLiteral("OK"), this);
    command1_->setObjectName(QStringLiteral("Command1"));
    command1_->setAutoDefault(false);
    connect(textSearchDrugs_, &QLineEdit::returnPressed, this, &FormCompareDisc::SearchOffers);
    connect(command1_, &QPushButton::clicked, this, [this] {
        ShowMessage(QStringLiteral("يمكنك تنفيذ البحث بالضغط انتر اثناء كتابة المقطع"));
        textSearchDrugs_->setFocus();
    });

    flx1_ = new FlexGrid(this);
    flx1_->setObjectName(QStringLiteral("Flx1"));
    connect(flx1_, &FlexGrid::Click, this, &FormCompareDisc::orderFromOffer);
    xxx_ = new FlexGrid(this);
    xxx_->setObjectName(QStringLiteral("XXX"));
    connect(xxx_, &FlexGrid::Click, this, &FormCompareDisc::onLowerGridClick);

    lllMsg_ = new QLabel(kBasketStatus, this);
    lllMsg_->setObjectName(QStringLiteral("LLLMSG"));
    lllCurOrder_ =
        MakeButtonLabel(QStringLiteral("LLLCurOrder"), QStringLiteral("الطلبية الحالية"), this);
    connect(lllCurOrder_, &ClickableLabel::clicked, this, &FormCompareDisc::ShowLastData);
    lllWillArrive_ =
        MakeButtonLabel(QStringLiteral("LLLWillArrive"), QStringLiteral("جاري التوصيل"), this);
    connect(lllWillArrive_, &ClickableLabel::clicked, this, &FormCompareDisc::ShowLinesInDelivery);
    label3_ = new QLabel(QStringLiteral("الاجمالي"), this);
    label3_->setObjectName(QStringLiteral("Label3"));
    lllTotal_ = new QLabel(QStringLiteral("0"), this);
    lllTotal_->setObjectName(QStringLiteral("LLLTOtal"));
    lllTotal_->setMinimumWidth(90);
    lllTotal_->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #0b5a66; }"));

    auto* search = new QHBoxLayout;
    search->addWidget(label1_);
    search->addWidget(textSearchDrugs_, 1);
    search->addWidget(command1_);
    auto* views = new QHBoxLayout;
    views->addWidget(lllCurOrder_);
    views->addWidget(lllWillArrive_);
    views->addWidget(lllMsg_, 1);
    views->addWidget(label3_);
    views->addWidget(lllTotal_);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(search);
    layout->addWidget(flx1_, 1);
    layout->addLayout(views);
    layout->addWidget(xxx_, 1);

    setTabOrder(textSearchDrugs_, flx1_);
    setTabOrder(flx1_, xxx_);
    setTabOrder(xxx_, lllCurOrder_);
    setTabOrder(lllCurOrder_, lllWillArrive_);
    setTabOrder(lllWillArrive_, command1_);
}

void FormCompareDisc::layOutGrids() {
    flx1_->setCols(8);
    flx1_->setRows(kOfferRows);
    SetColumnWidths(*flx1_, QStringLiteral("1700-0-1400-3900-1500-3950-0-1300"));
    const QStringList offerHeaders{QStringLiteral("تاريخ العرض"), QStringLiteral("اقل كمية"),
                                   QStringLiteral("السعر"),       QStringLiteral("المورد"),
                                   QStringLiteral("الخصم"),       QStringLiteral("الدواء"),
                                   QStringLiteral("رصيد المخزن"), QStringLiteral("محجوز")};
    for (int c = 0; c < offerHeaders.size(); ++c)
        flx1_->setTextMatrix(0, c, offerHeaders.at(c));
    CenterFlexColumns(*flx1_);

    xxx_->setCols(10);
    xxx_->setRows(kLineRows);
    SetColumnWidths(*xxx_, QStringLiteral("3300-1200-1200-1200-2500-2700-0-1200-500-0"));
    CenterAllColumns(*xxx_);
    const QStringList lineHeaders{QStringLiteral("الصنف"),  QStringLiteral("السعر"),
                                  QStringLiteral("الخصم"),  QStringLiteral("المطلوب"),
                                  QStringLiteral("المخزن"), QStringLiteral("توقيت الطلب"),
                                  QStringLiteral("المخزن"), QStringLiteral("جملة")};
    for (int c = 0; c < lineHeaders.size(); ++c)
        xxx_->setTextMatrix(0, c, lineHeaders.at(c));
}

void FormCompareDisc::SearchOffers() {
    flx1_->setRows(1);
    flx1_->setRows(kOfferRows);
    if (!OpenConnection())
        return;
    const QString typed = textSearchDrugs_->text();
    if (typed.isEmpty())
        return;
    const auto offers = ::SearchOffers(DbConnection(), typed, CurrentAccount.mohafaza);
    if (!offers || offers->empty())
        return;
    flx1_->setRows(1);
    flx1_->setCols(8);
    {
        GridFill fill(*flx1_);
        for (const FoundOffer& offer : *offers) {
            fill.add({offer.dates, offer.storeid, offer.price, offer.storename, offer.diskout,
                      offer.drugname, offer.quant, offer.reserved});
        }
    }
    if (flx1_->Rows() < kOfferRows)
        flx1_->setRows(kOfferRows);
    SortFlexGrid(*flx1_, kOfferDiscount, QStringLiteral("321"));
}

void FormCompareDisc::orderFromOffer() {
    const int row = flx1_->Row();
    const QString warehouse = CleanText(flx1_->TextMatrix(row, kOfferStoreName));
    // An empty row offers nothing, and nobody orders from their own offer.
    if (warehouse.isEmpty() || warehouse == CleanText(CurrentAccount.storename.text()))
        return;
    if (Now().time().hour() > kLastOrderHour) {
        AskYesNo(kCutOff, MessageIcon::Critical);
        return;
    }
    const double quantity = ReadNumber(AskInput(QStringLiteral("ادخل الكمية المطلوب شرائها")));
    // Zero, negative, too large or cancelled (Cancel leaves a huge number): nothing to do.
    if (quantity <= 0 || quantity > kLargestOrderQuantity)
        return;
    const OrderRequest request{warehouse,
                               NumberText(ReadNumber(flx1_->TextMatrix(row, kOfferStore))),
                               CleanText(flx1_->TextMatrix(row, kOfferDrug)),
                               ReadNumber(flx1_->TextMatrix(row, kOfferDiscount)),
                               ReadNumber(flx1_->TextMatrix(row, kOfferPrice)),
                               quantity};
    switch (PlaceOrder(DbConnection(), BuyerFromAccount(CurrentAccount), request, Now())) {
    case OrderOutcome::ShortStock:
        ShowMessage(kShortStock);
        return;
    case OrderOutcome::TooLong:
        ShowMessage(kTooLong);
        return;
    case OrderOutcome::Placed:
    case OrderOutcome::Failed:
        break;
    }
    ShowLastData();
}

bool FormCompareDisc::startLowerGrid() {
    lllTotal_->setText(QStringLiteral("0"));
    xxx_->setRows(1);
    xxx_->setRows(kLineRows);
    return OpenConnection();
}

void FormCompareDisc::fillLowerGrid(const std::vector<BasketLine>& lines, const QString& status) {
    {
        GridFill fill(*xxx_);
        for (const BasketLine& line : lines) {
            fill.add({line.drugname, line.price, line.diskout, line.quant, line.storegomla,
                      FormatStamp(line.dateelong), line.storeid, NumberText(line.value),
                      QStringLiteral("X"), line.oknumber});
        }
    }
    // Prepared lines are red.
    for (int row = 1; row <= static_cast<int>(lines.size()); ++row) {
        if (ReadNumber(xxx_->TextMatrix(row, kLinePreparation)) > 0)
            ColorRow(*xxx_, row, QColor(255, 0, 0));
    }
    lllTotal_->setText(NumberText(SumColumn(*xxx_, kLineValue)));
    lllMsg_->setText(status);
    if (xxx_->Rows() < kLineRows)
        xxx_->setRows(kLineRows);
}

void FormCompareDisc::ShowLastData() {
    if (!startLowerGrid())
        return;
    const auto lines = CurrentOrderLines(BuyerFromAccount(CurrentAccount).number);
    fillLowerGrid(lines.value_or(std::vector<BasketLine>{}), kBasketStatus);
}

void FormCompareDisc::ShowLinesInDelivery() {
    if (!startLowerGrid())
        return;
    const auto lines = LinesInDelivery(BuyerFromAccount(CurrentAccount).number);
    fillLowerGrid(lines.value_or(std::vector<BasketLine>{}), kDeliveryStatus);
}

void FormCompareDisc::onLowerGridClick() {
    const int row = xxx_->Row();
    const QString name = CleanText(xxx_->TextMatrix(row, kLineDrug));
    if (name.isEmpty())
        return;
    // The first word of the drug, ready for another search with Enter.
    textSearchDrugs_->setText(name.section(QLatin1Char(' '), 0, 0));
    const bool prepared = ReadNumber(xxx_->TextMatrix(row, kLinePreparation)) >= 1;
    if (xxx_->Text() != QLatin1String("X") || prepared)
        return;
    if (!AskYesNo(QStringLiteral("هل تود حذف الصنف الحالي") + QLatin1Char('\n') + name,
                  MessageIcon::Question))
        return;
    DeleteBasketDrug(BuyerFromAccount(CurrentAccount).number, name);
    ShowLastData();
}

void FormCompareDisc::deleteWholeOrder() {
    if (!AskYesNo(QStringLiteral("هل تود حذف كل محتويات الطلبية"), MessageIcon::Question))
        return;
    DeleteBasket(BuyerFromAccount(CurrentAccount).number);
    ShowLastData();
}
