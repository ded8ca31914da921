/*
 * A dialog for the acting account's own offers. A grid lists them, and a click on a priced row
 * opens a side panel that names the drug and offers edit, delete and cancel buttons. New offers
 * come either from the drug picker followed by the offer editor, or from a price-list upload.
 * Every action ends in ShowMyOffers, which rebuilds the whole list from the store.
 */
#include "offers/form_my_order.h"

#include "catalogue/drug_catalogue.h"
#include "catalogue/drug_picker.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "offers/form_upload.h"
#include "offers/offer_editor.h"
#include "offers/offer_store.h"
#include "session/current_account.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/named_control.h"
#include "util/number_text.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The list never shows fewer rows than this, header included.
constexpr int kPaddedRows = 20;
// The list's columns, in the order of OwnOffer::cells().
constexpr int kPriceColumn = 3;
constexpr int kDrugColumn = 4;
constexpr int kColumns = 5;

// With auto-default off, a button that has focus does not become the dialog's default, so pressing
// Enter does not click it.
QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = NamedControl<QPushButton>(name, text, parent);
    button->setAutoDefault(false);
    return button;
}
} // namespace

MyOffers::MyOffers(QWidget* parent, const QString& priceListFolder)
    : QDialog(parent), priceListFolder_(priceListFolder) {
    setObjectName(QStringLiteral("FormMyOrder"));
    setWindowTitle(QStringLiteral("تحديث الخصومات"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(860, 560);

    offersGrid_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    connect(offersGrid_, &FlexGrid::Click, this, &MyOffers::rowClicked);

    auto* command1 = NamedButton(QStringLiteral("Command1"), QStringLiteral("من  ملف اكسيل"), this);
    auto* command6 = NamedButton(QStringLiteral("Command6"), QStringLiteral("اضف دواء"), this);
    auto* command2 = NamedButton(QStringLiteral("Command2"), QStringLiteral("عرض الكل"), this);
    connect(command1, &QPushButton::clicked, this, &MyOffers::uploadPriceList);
    connect(command6, &QPushButton::clicked, this, &MyOffers::addDrug);
    connect(command2, &QPushButton::clicked, this, &MyOffers::ShowMyOffers);

    rowPanel_ = NamedControl<QFrame>(QStringLiteral("PPPRCLICK"), this);
    rowPanel_->setFrameShape(QFrame::StyledPanel);
    panelDrugButton_ = NamedButton(QStringLiteral("CMDDRUGNAME"), QString(), rowPanel_);
    auto* command4 =
        NamedButton(QStringLiteral("Command4"), QStringLiteral("تعديل البيانات"), rowPanel_);
    auto* command3 = NamedButton(QStringLiteral("Command3"), QStringLiteral("حذف"), rowPanel_);
    auto* command5 =
        NamedButton(QStringLiteral("Command5"), QStringLiteral("الغاء الامر"), rowPanel_);
    connect(command4, &QPushButton::clicked, this, &MyOffers::editOffer);
    connect(command3, &QPushButton::clicked, this, &MyOffers::deleteOffer);
    connect(command5, &QPushButton::clicked, rowPanel_, &QWidget::hide);
    auto* panel = new QVBoxLayout(rowPanel_);
    for (QPushButton* button : {panelDrugButton_, command4, command3, command5})
        panel->addWidget(button);
    rowPanel_->hide();

    auto* commands = new QVBoxLayout;
    for (QPushButton* button : {command1, command6, command2})
        commands->addWidget(button);
    commands->addSpacing(16);
    commands->addWidget(rowPanel_);
    commands->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(offersGrid_, 1);
    layout->addLayout(commands);

    offersGrid_->setCols(kColumns);
    // Centring and column widths are applied after the first listing; ShowMyOffers itself sets
    // only the column count.
    ShowMyOffers();
    CenterFlexColumns(*offersGrid_);
    for (int col = 0; col < kDrugColumn; ++col)
        offersGrid_->setColWidth(col, 1000);
    // The drug column is four times as wide as each of the other columns.
    offersGrid_->setColWidth(kDrugColumn, 4000);
}

void MyOffers::ShowMyOffers() {
    const auto offers = ListOwnOffers(DbConnection(), ActingAccount());
    // Dropping to the header row clears the previous list. When the read fails, the list is left
    // empty and only padded.
    offersGrid_->setRows(1);
    offersGrid_->setCols(kColumns);
    if (offers) {
        GridFill fill(*offersGrid_);
        for (const OwnOffer& offer : *offers)
            fill.add(offer.cells());
    }
    // A list longer than the padding keeps its own length.
    if (offersGrid_->Rows() < kPaddedRows)
        offersGrid_->setRows(kPaddedRows);
}

void MyOffers::rowClicked() {
    const int row = offersGrid_->Row();
    // A row whose price reads as zero opens no panel and leaves any open panel as it was.
    if (ReadNumber(offersGrid_->TextMatrix(row, kPriceColumn)) == 0)
        return;
    panelDrug_ = offersGrid_->TextMatrix(row, kDrugColumn);
    panelPrice_ = static_cast<float>(ReadNumber(offersGrid_->TextMatrix(row, kPriceColumn)));
    // A single & in a button's text would mark a shortcut letter and not be shown; doubling it
    // shows it as written.
    panelDrugButton_->setText(QString(panelDrug_).replace(QLatin1Char('&'), QStringLiteral("&&")));
    rowPanel_->show();
}

void MyOffers::deleteOffer() {
    rowPanel_->hide();
    // Disabling the dialog and handling pending events lets the hidden panel and the greyed dialog
    // paint before the delete runs. The dialog is enabled again after the new listing.
    setEnabled(false);
    QCoreApplication::processEvents();
    DeleteOwnOffer(DbConnection(), ActingAccount(), panelDrug_);
    ShowMyOffers();
    setEnabled(true);
}

void MyOffers::editOffer() {
    // The editor takes the drug and price stored at the click, so the panel can be hidden before
    // the editor opens.
    OfferEditor editor(this, panelDrug_, panelPrice_);
    rowPanel_->hide();
    ShowModal(editor);
    ShowMyOffers();
}

void MyOffers::addDrug() {
    // Resetting the index means a picker closed without a choice leaves 0, and the method returns.
    PickedDrugIndex = 0;
    {
        // The picker is destroyed at the end of this block, before the editor opens.
        DrugPicker picker(this);
        ShowModal(picker);
    }
    // Only indexes from 1 to kCatalogueCapacity are looked up in the catalogue.
    if (PickedDrugIndex <= 0 || PickedDrugIndex > kCatalogueCapacity)
        return;
    const DrugEntry& entry = DrugCatalogue[PickedDrugIndex];
    OfferEditor editor(this, CleanText(entry.Name), entry.Price);
    ShowModal(editor);
    ShowMyOffers();
}

void MyOffers::uploadPriceList() {
    {
        // The upload dialog is destroyed before the list is read again.
        PriceListUploadDialog upload(this, priceListFolder_);
        ShowModal(upload);
    }
    ShowMyOffers();
}
