#include "surplus/form_rwakid_me.h"

#include "app/current_account.h"
#include "app/settings.h"
#include "data/gateway.h"
#include "surplus/form_rawakid_add.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/input_dialog.h"
#include "util/number_text.h"

#include <QCoreApplication>
#include <QFrame>
#include <QIcon>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QStringList kHeaders = {QStringLiteral("الصنف"),    QStringLiteral("الاكسبير"),
                              QStringLiteral("الكمية"),   QStringLiteral("الخصم"),
                              QStringLiteral("السعر"),    QStringLiteral("المصدر"),
                              QStringLiteral("الموبايل"), QStringLiteral("لمركز"),
                              QStringLiteral("التاريخ"),  QStringLiteral("تم الحجز")};
const QString kWidths = QStringLiteral("3400-800-800-0-800-2600-1800-1800-1400-0");
constexpr int kReservationColumn = 9;
constexpr int kShownRows = 25; // header included
const QColor kReservedColor(50, 160, 50);
constexpr int kRowsBetweenEvents = 2000;

QStringList Cells(const SurplusPosting& p) {
    return {p.drugname,  p.expire,  p.quant,  p.diskout, p.price,
            p.storename, p.storeid, p.markaz, p.datee,   p.chating};
}

} // namespace

FormRwakidMe::FormRwakidMe(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormRwakidMe"));
    setWindowTitle(QStringLiteral("معرض ارواكد"));
    setWindowIcon(QIcon(QStringLiteral(":/rukna.png")));
    setModal(true);
    resize(980, 620);

    auto* command1 = new QPushButton(QStringLiteral("اعلن عن دواء راكد"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    command1->setAutoDefault(false);
    connect(command1, &QPushButton::clicked, this, &FormRwakidMe::post);

    xxx_ = new FlexGrid(this);
    xxx_->setObjectName(QStringLiteral("XXX"));
    connect(xxx_, &FlexGrid::Click, this, &FormRwakidMe::selectRow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(command1, 0, Qt::AlignLeft | Qt::AlignAbsolute);
    layout->addWidget(xxx_, 1);

    pppControler_ = new QFrame(this);
    pppControler_->setObjectName(QStringLiteral("PPPControler"));
    pppControler_->setAutoFillBackground(true);
    QPalette panelColors = pppControler_->palette();
    panelColors.setColor(QPalette::Window, QColor(47, 73, 179));
    pppControler_->setPalette(panelColors);
    new QVBoxLayout(pppControler_);
    cccDrugName_ = addPanelButton("CCCDRUGNAME", {}, QColor(192, 192, 192));
    connect(addPanelButton("CCCANEEDIT", QStringLiteral("احتاج هذا الدواء"), QColor(0, 255, 0)),
            &QPushButton::clicked, this, &FormRwakidMe::reserve);
    connect(addPanelButton("CCCDELETE", QStringLiteral("حذف الدواء بواسطة الصيدلي"),
                           QColor(255, 128, 128)),
            &QPushButton::clicked, this, &FormRwakidMe::deleteOwn);
    connect(addPanelButton("Command3", QStringLiteral("حذف الدواء بواسطة المسئول"),
                           QColor(255, 128, 128)),
            &QPushButton::clicked, this, &FormRwakidMe::deleteAsAdministrator);
    connect(addPanelButton("CCChagizoun", QStringLiteral("قائمة  الحجز"), QColor(255, 255, 192)),
            &QPushButton::clicked, this, &FormRwakidMe::showReservations);
    connect(addPanelButton("CCCCANCEL", QStringLiteral("الغاء الامر"), QColor(192, 192, 0)),
            &QPushButton::clicked, pppControler_, &QWidget::hide);
    pppControler_->adjustSize();
    pppControler_->hide();

    load();
}

QPushButton* FormRwakidMe::addPanelButton(const char* name, const QString& caption,
                                          const QColor& color) {
    auto* button = new QPushButton(caption, pppControler_);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    QFont font = button->font();
    font.setBold(true);
    font.setPointSizeF(14.25);
    button->setFont(font);
    button->setMinimumSize(300, 40);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: black; "
                                         "border: 1px solid #1d2f73; padding: 4px 12px; }"
                                         "QPushButton:hover { border: 2px solid white; }")
                              .arg(color.name()));
    pppControler_->layout()->addWidget(button);
    return button;
}

void FormRwakidMe::load() {
    xxx_->setCols(kHeaders.size());
    for (int c = 0; c < kHeaders.size(); ++c)
        xxx_->setTextMatrix(0, c, kHeaders.at(c));
    xxx_->setRows(1);
    SetColumnWidths(*xxx_, kWidths);
    CenterAllColumns(*xxx_);
    ShowPage();
}

void FormRwakidMe::ShowPage() {
    const auto postings = SurplusStore(DbConnection()).board(CurrentAccount.mohafaza);
    if (!postings)
        return;
    xxx_->setRows(1);
    {
        GridFill fill(*xxx_);
        for (const SurplusPosting& posting : *postings) {
            fill.add(Cells(posting));
            if (fill.count() % kRowsBetweenEvents == 0)
                QCoreApplication::processEvents();
        }
    }
    if (xxx_->Rows() < kShownRows)
        xxx_->setRows(kShownRows);
    for (int row = 1; row < xxx_->Rows(); ++row) {
        if (!xxx_->TextMatrix(row, kReservationColumn).isEmpty())
            ColorRow(*xxx_, row, kReservedColor);
    }
}

void FormRwakidMe::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placePanel();
}

// The panel floats over the middle of the grid.
void FormRwakidMe::placePanel() {
    const QRect area = xxx_->geometry();
    const QSize size = pppControler_->sizeHint();
    pppControler_->setGeometry(
        QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void FormRwakidMe::selectRow() {
    selectedRow_ = xxx_->Row();
    cccDrugName_->setText(xxx_->TextMatrix(selectedRow_, 0));
    placePanel();
    pppControler_->show();
    pppControler_->raise();
}

SurplusPosting FormRwakidMe::selectedPosting() const {
    const auto cell = [this](int col) { return xxx_->TextMatrix(selectedRow_, col); };
    return {cell(0), cell(1), cell(2), cell(3), cell(4),
            cell(5), cell(6), cell(7), cell(8), cell(kReservationColumn)};
}

void FormRwakidMe::hidePanelAndRefresh() {
    pppControler_->hide();
    ShowPage();
}

void FormRwakidMe::post() {
    FormRawakidAdd window(this);
    ShowModal(window);
    load();
}

void FormRwakidMe::reserve() {
    const SurplusPosting posting = selectedPosting();
    // Refused on the text the board shows: the panel stays for another choice.
    const auto refusal = ReservationRefusal(posting, CurrentAccount);
    const ReserveOutcome outcome =
        refusal ? *refusal : SurplusStore(DbConnection()).reserve(posting, CurrentAccount);
    switch (outcome) {
    case ReserveOutcome::AlreadyReserved:
        ShowMessage(QStringLiteral("قمت فعلا بطلب هذا الصنف"));
        break;
    case ReserveOutcome::Full:
        ShowMessage(QStringLiteral("تم طلب هذا الصنف بواسطة اكثر من جهة ولا يمكن اضافة المزيد"));
        break;
    case ReserveOutcome::OwnPosting:
        ShowMessage(QStringLiteral("هذا الدواء خاص بصيدليتك"));
        break;
    case ReserveOutcome::EmptyRow:
    case ReserveOutcome::Reserved:
    case ReserveOutcome::Gone:
    case ReserveOutcome::Failed:
        break;
    }
    // Past the board's own checks the server had the last word: show its current state.
    if (!refusal)
        hidePanelAndRefresh();
}

void FormRwakidMe::showReservations() {
    ShowMessage(xxx_->TextMatrix(selectedRow_, kReservationColumn));
}

void FormRwakidMe::deleteOwn() {
    if (ReadNumber(xxx_->TextMatrix(selectedRow_, 6)) == 0)
        return;
    SurplusStore(DbConnection()).deleteOwn(xxx_->TextMatrix(selectedRow_, 0), CurrentAccount);
    hidePanelAndRefresh();
}

void FormRwakidMe::deleteAsAdministrator() {
    if (ReadNumber(xxx_->TextMatrix(selectedRow_, 6)) == 0)
        return;
    // A dialog closed from its frame leaves the answer as it was: never an earlier code.
    InputBoxResult.clear();
    if (!IsBoardCode(AskInput(QStringLiteral("Input Admin password")),
                     Settings().operators.boardCode)) {
        ShowMessage(QStringLiteral("Rong PassWord"));
        return;
    }
    SurplusStore(DbConnection()).deleteEverywhere(xxx_->TextMatrix(selectedRow_, 0));
    hidePanelAndRefresh();
}
