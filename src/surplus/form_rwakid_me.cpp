/*
 * Shows the surplus board: a grid of postings read from the server for the acting member, ordered
 * by the member's choice and marked by expiry through an ExpiryLook. Clicking a row opens a
 * floating panel whose buttons reserve the clicked row, delete it, or show its reservations. Each
 * button works on the row number kept by selectRow and on the cell texts the grid shows. Commands
 * that reach the server refresh the grid afterwards, and posting a new item rebuilds the grid
 * through load.
 */
#include "surplus/form_rwakid_me.h"

#include "data/gateway.h"
#include "session/current_account.h"
#include "session/settings.h"
#include "surplus/expiry.h"
#include "surplus/expiry_look.h"
#include "surplus/form_rawakid_add.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/input_dialog.h"
#include "util/named_control.h"
#include "util/number_text.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QStringList kHeaders = {QStringLiteral("الصنف"),    QStringLiteral("الاكسبير"),
                              QStringLiteral("الكمية"),   QStringLiteral("الخصم"),
                              QStringLiteral("السعر"),    QStringLiteral("المصدر"),
                              QStringLiteral("الموبايل"), QStringLiteral("لمركز"),
                              QStringLiteral("التاريخ"),  QStringLiteral("تم الحجز")};
// One width per column of kHeaders, dash-separated, in column order. The expiry width here is
// replaced in load by kMarkedExpiryWidth.
const QString kWidths = QStringLiteral("3400-800-800-0-800-2600-1800-1800-1400-0");
// The board's columns, in the order of Cells().
constexpr int kDrugColumn = 0;
constexpr int kExpiryColumn = 1;
// Wide enough for the month and its mark.
constexpr int kMarkedExpiryWidth = 1500;
// Cells puts storeid in this column; the delete commands read it to skip rows whose number reads
// as 0.
constexpr int kNumberColumn = 6;
constexpr int kReservationColumn = 9;
// A board with fewer rows than this is padded with empty rows.
constexpr int kShownRows = 25; // header included
const QColor kReservedColor(50, 160, 50);
// With 5000 postings, events are processed after rows 2000 and 4000, which keeps the window
// responsive during a long fill.
constexpr int kRowsBetweenEvents = 2000;

// selectedPosting reads the cells back by position in this same order, so the two lists must
// change together.
QStringList Cells(const SurplusPosting& p) {
    return {p.drugname,  p.expire,  p.quant,  p.diskout, p.price,
            p.storename, p.storeid, p.markaz, p.datee,   p.chating};
}

} // namespace

SurplusBoard::SurplusBoard(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormRwakidMe"));
    setWindowTitle(QStringLiteral("معرض ارواكد"));
    setWindowIcon(QIcon(QStringLiteral(":/rukna.png")));
    setModal(true);
    resize(980, 620);

    auto* command1 = NamedControl<QPushButton>(QStringLiteral("Command1"),
                                               QStringLiteral("اعلن عن دواء راكد"), this);
    command1->setAutoDefault(false);
    connect(command1, &QPushButton::clicked, this, &SurplusBoard::post);

    orderChoice_ = NamedControl<QComboBox>(QStringLiteral("BoardOrder"), this);
    orderChoice_->addItem(QStringLiteral("ترتيب المعرض"), int(BoardOrder::AsRead));
    orderChoice_->addItem(QStringLiteral("الاقرب انتهاء اولا"), int(BoardOrder::ByExpiry));
    orderChoice_->addItem(QStringLiteral("الاحدث اولا"), int(BoardOrder::NewestFirst));
    // Connected after the items are added, so filling the box does not trigger a refresh before
    // the grid exists. A later change re-reads the postings from the server.
    connect(orderChoice_, &QComboBox::currentIndexChanged, this,
            &SurplusBoard::hidePanelAndRefresh);
    auto* orderLabel = new QLabel(QStringLiteral("الترتيب"), this);
    orderLabel->setBuddy(orderChoice_);

    postingsGrid_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    expiryLook_ = new ExpiryLook(kExpiryColumn, postingsGrid_);
    postingsGrid_->setItemDelegate(expiryLook_);
    connect(postingsGrid_, &FlexGrid::Click, this, &SurplusBoard::selectRow);

    auto* topRow = new QHBoxLayout;
    topRow->addWidget(orderLabel);
    topRow->addWidget(orderChoice_);
    topRow->addStretch(1);
    topRow->addWidget(command1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(topRow);
    layout->addWidget(postingsGrid_, 1);

    // The panel is a child of the dialog but sits in no layout, so it floats above the grid
    // wherever placePanel puts it.
    actionPanel_ = NamedControl<QFrame>(QStringLiteral("PPPControler"), this);
    actionPanel_->setAutoFillBackground(true);
    QPalette panelColors = actionPanel_->palette();
    panelColors.setColor(QPalette::Window, QColor(47, 73, 179));
    actionPanel_->setPalette(panelColors);
    // The panel's layout must exist before addPanelButton runs, because each button is added to
    // it.
    new QVBoxLayout(actionPanel_);
    // This button only shows the chosen drug's name; nothing is connected to it.
    panelDrugButton_ = addPanelButton("CCCDRUGNAME", {}, QColor(192, 192, 192));
    connect(addPanelButton("CCCANEEDIT", QStringLiteral("احتاج هذا الدواء"), QColor(0, 255, 0)),
            &QPushButton::clicked, this, &SurplusBoard::reserve);
    connect(addPanelButton("CCCDELETE", QStringLiteral("حذف الدواء بواسطة الصيدلي"),
                           QColor(255, 128, 128)),
            &QPushButton::clicked, this, &SurplusBoard::deleteOwn);
    connect(addPanelButton("Command3", QStringLiteral("حذف الدواء بواسطة المسئول"),
                           QColor(255, 128, 128)),
            &QPushButton::clicked, this, &SurplusBoard::deleteAsAdministrator);
    connect(addPanelButton("CCChagizoun", QStringLiteral("قائمة  الحجز"), QColor(255, 255, 192)),
            &QPushButton::clicked, this, &SurplusBoard::showReservations);
    connect(addPanelButton("CCCCANCEL", QStringLiteral("الغاء الامر"), QColor(192, 192, 0)),
            &QPushButton::clicked, actionPanel_, &QWidget::hide);
    actionPanel_->adjustSize();
    actionPanel_->hide();

    // Filled last, once the grid, the order box and the delegate are all in place.
    load();
}

QPushButton* SurplusBoard::addPanelButton(const char* name, const QString& caption,
                                          const QColor& color) {
    auto* button = NamedControl<QPushButton>(QString::fromLatin1(name), caption, actionPanel_);
    // Not an auto-default button, so Enter in the dialog does not press a panel button.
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
    actionPanel_->layout()->addWidget(button);
    return button;
}

void SurplusBoard::load() {
    // The column count and the header row are set on each load. setRows(1) drops every posting row
    // and keeps the header.
    postingsGrid_->setCols(static_cast<int>(kHeaders.size()));
    for (int c = 0; c < postingsGrid_->Cols(); ++c)
        postingsGrid_->setTextMatrix(0, c, kHeaders.at(c));
    postingsGrid_->setRows(1);
    SetColumnWidths(*postingsGrid_, kWidths);
    postingsGrid_->setColWidth(kExpiryColumn, kMarkedExpiryWidth);
    CenterAllColumns(*postingsGrid_);
    ShowPage();
}

void SurplusBoard::ShowPage() {
    const auto postings = ListSurplus(DbConnection(), ActingAccount());
    // A failed read leaves the grid showing whatever it showed before.
    if (!postings)
        return;
    // Set before filling, so each expiry is judged against today's date on this refresh.
    expiryLook_->setToday(Now().date());
    const auto shown =
        ShownOrder(*postings, static_cast<BoardOrder>(orderChoice_->currentData().toInt()));
    postingsGrid_->setRows(1);
    {
        // Each record goes in on top: the last added shows first.
        GridFill fill(*postingsGrid_);
        // Walked from the end, so the first entry of shown, the one ShownOrder puts at the top, is
        // added last and lands in row 1.
        for (auto posting = shown.rbegin(); posting != shown.rend(); ++posting) {
            fill.add(Cells(*posting));
            if (fill.count() % kRowsBetweenEvents == 0)
                QCoreApplication::processEvents();
        }
    }
    // The block above ends the GridFill's lifetime before the rows are counted and padded.
    if (postingsGrid_->Rows() < kShownRows)
        postingsGrid_->setRows(kShownRows);
    // Any row with text in the reservation column is coloured; padding rows are empty and stay
    // plain.
    for (int row = 1; row < postingsGrid_->Rows(); ++row) {
        if (!postingsGrid_->TextMatrix(row, kReservationColumn).isEmpty())
            ColorRow(*postingsGrid_, row, kReservedColor);
    }
}

void SurplusBoard::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placePanel();
}

// The panel floats over the middle of the grid.
void SurplusBoard::placePanel() {
    // Example: a panel hint of 320 by 300 puts its top-left corner 160 to the left of and 150
    // above the grid's centre.
    const QRect area = postingsGrid_->geometry();
    const QSize size = actionPanel_->sizeHint();
    actionPanel_->setGeometry(
        QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
}

void SurplusBoard::selectRow() {
    // Kept for the panel's commands, which read this row's cells when they are pressed.
    selectedRow_ = postingsGrid_->Row();
    panelDrugButton_->setText(postingsGrid_->TextMatrix(selectedRow_, kDrugColumn));
    placePanel();
    actionPanel_->show();
    actionPanel_->raise();
}

SurplusPosting SurplusBoard::selectedPosting() const {
    const auto cell = [this](int col) { return postingsGrid_->TextMatrix(selectedRow_, col); };
    return {cell(kDrugColumn),
            cell(1),
            cell(2),
            cell(3),
            cell(4),
            cell(5),
            cell(kNumberColumn),
            cell(7),
            cell(8),
            cell(kReservationColumn)};
}

void SurplusBoard::hidePanelAndRefresh() {
    // Hidden first, because after the refresh selectedRow_ may point at a different posting.
    actionPanel_->hide();
    ShowPage();
}

void SurplusBoard::post() {
    SurplusPostingDialog window(this);
    // load runs whatever the window's outcome, and rebuilds the headers and widths as well as the
    // rows.
    ShowModal(window);
    load();
}

void SurplusBoard::reserve() {
    const SurplusPosting posting = selectedPosting();
    // Refused on the text the board shows: the panel stays for another choice.
    const ActingMember member = ActingAccount();
    // ReservationRefusal checks the shown posting locally. Only when it finds no reason to refuse
    // does ReserveSurplus go to the server.
    const auto refusal = ReservationRefusal(posting, member);
    const ReserveOutcome outcome =
        refusal ? *refusal : ReserveSurplus(DbConnection(), member, posting);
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

void SurplusBoard::showReservations() {
    // Shows the raw reservation cell of the chosen row, which is empty if nobody has reserved it.
    ShowMessage(postingsGrid_->TextMatrix(selectedRow_, kReservationColumn));
}

void SurplusBoard::deleteOwn() {
    // A number cell that reads as 0 ends the command before any database call.
    if (ReadNumber(postingsGrid_->TextMatrix(selectedRow_, kNumberColumn)) == 0)
        return;
    // The posting is named only by its drug name, together with the acting member.
    DeleteOwnSurplus(DbConnection(), ActingAccount(),
                     postingsGrid_->TextMatrix(selectedRow_, kDrugColumn));
    hidePanelAndRefresh();
}

void SurplusBoard::deleteAsAdministrator() {
    if (ReadNumber(postingsGrid_->TextMatrix(selectedRow_, kNumberColumn)) == 0)
        return;
    // An unset code disables the command outright, without showing the prompt.
    if (Settings().operators.boardCode.isEmpty()) {
        ShowMessage(kCodeNotSetMessage, MessageIcon::Exclamation);
        return;
    }
    const InputAnswer answer = AskInput(QStringLiteral("Input Admin password"));
    // Cancelling the prompt counts as a wrong code.
    if (!answer.given() || !IsBoardCode(answer.text, Settings().operators.boardCode)) {
        ShowMessage(QStringLiteral("Rong PassWord"));
        return;
    }
    DeleteSurplusEverywhere(DbConnection(), postingsGrid_->TextMatrix(selectedRow_, kDrugColumn));
    hidePanelAndRefresh();
}
