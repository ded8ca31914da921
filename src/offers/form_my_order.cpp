#include "offers/form_my_order.h"

#include "catalogue/drug_catalogue.h"
#include "catalogue/drug_picker.h"
#include "data/field_text.h"
#include "offers/form_upload.h"
#include "offers/named_control.h"
#include "offers/offer_editor.h"
#include "offers/offer_store.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/number_text.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kPaddedRows = 20;

QPushButton* NamedButton(const QString& name, const QString& text, QWidget* parent) {
    auto* button = NamedControl<QPushButton>(name, text, parent);
    button->setAutoDefault(false);
    return button;
}
} // namespace

FormMyOrder::FormMyOrder(QWidget* parent, const QString& priceListFolder)
    : QDialog(parent), priceListFolder_(priceListFolder) {
    setObjectName(QStringLiteral("FormMyOrder"));
    setWindowTitle(QStringLiteral("تحديث الخصومات"));
    setLayoutDirection(Qt::RightToLeft);
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(860, 560);

    xxx_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    connect(xxx_, &FlexGrid::Click, this, &FormMyOrder::rowClicked);

    auto* command1 = NamedButton(QStringLiteral("Command1"), QStringLiteral("من  ملف اكسيل"), this);
    auto* command6 = NamedButton(QStringLiteral("Command6"), QStringLiteral("اضف دواء"), this);
    auto* command2 = NamedButton(QStringLiteral("Command2"), QStringLiteral("عرض الكل"), this);
    connect(command1, &QPushButton::clicked, this, &FormMyOrder::uploadPriceList);
    connect(command6, &QPushButton::clicked, this, &FormMyOrder::addDrug);
    connect(command2, &QPushButton::clicked, this, &FormMyOrder::ShowMyOffers);

    pppRclick_ = NamedControl<QFrame>(QStringLiteral("PPPRCLICK"), this);
    pppRclick_->setFrameShape(QFrame::StyledPanel);
    cmdDrugName_ = NamedButton(QStringLiteral("CMDDRUGNAME"), QString(), pppRclick_);
    auto* command4 =
        NamedButton(QStringLiteral("Command4"), QStringLiteral("تعديل البيانات"), pppRclick_);
    auto* command3 = NamedButton(QStringLiteral("Command3"), QStringLiteral("حذف"), pppRclick_);
    auto* command5 =
        NamedButton(QStringLiteral("Command5"), QStringLiteral("الغاء الامر"), pppRclick_);
    connect(command4, &QPushButton::clicked, this, &FormMyOrder::editOffer);
    connect(command3, &QPushButton::clicked, this, &FormMyOrder::deleteOffer);
    connect(command5, &QPushButton::clicked, pppRclick_, &QWidget::hide);
    auto* panel = new QVBoxLayout(pppRclick_);
    for (QPushButton* button : {cmdDrugName_, command4, command3, command5})
        panel->addWidget(button);
    pppRclick_->hide();

    auto* commands = new QVBoxLayout;
    for (QPushButton* button : {command1, command6, command2})
        commands->addWidget(button);
    commands->addSpacing(16);
    commands->addWidget(pppRclick_);
    commands->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(xxx_, 1);
    layout->addLayout(commands);

    xxx_->setCols(5);
    ShowMyOffers();
    CenterFlexColumns(*xxx_);
    for (int col = 0; col < 4; ++col)
        xxx_->setColWidth(col, 1000);
    xxx_->setColWidth(4, 4000);
}

void FormMyOrder::ShowMyOffers() {
    const std::vector<OwnOffer> offers = ListOwnOffers();
    xxx_->setRows(1);
    xxx_->setCols(5);
    {
        GridFill fill(*xxx_);
        for (const OwnOffer& offer : offers)
            fill.add(offer.cells());
    }
    if (xxx_->Rows() < kPaddedRows)
        xxx_->setRows(kPaddedRows);
}

void FormMyOrder::rowClicked() {
    const int row = xxx_->Row();
    if (ReadNumber(xxx_->TextMatrix(row, 3)) == 0)
        return;
    panelDrug_ = xxx_->TextMatrix(row, 4);
    panelPrice_ = static_cast<float>(ReadNumber(xxx_->TextMatrix(row, 3)));
    cmdDrugName_->setText(QString(panelDrug_).replace(QLatin1Char('&'), QStringLiteral("&&")));
    pppRclick_->show();
}

void FormMyOrder::deleteOffer() {
    pppRclick_->hide();
    setEnabled(false);
    QCoreApplication::processEvents();
    DeleteOwnOffer(panelDrug_);
    ShowMyOffers();
    setEnabled(true);
}

void FormMyOrder::editOffer() {
    FFFQMO editor(this, panelDrug_, panelPrice_);
    pppRclick_->hide();
    ShowModal(editor);
    ShowMyOffers();
}

void FormMyOrder::addDrug() {
    PickedDrugIndex = 0;
    {
        FFFDS picker(this);
        ShowModal(picker);
    }
    if (PickedDrugIndex <= 0 || PickedDrugIndex > kCatalogueCapacity)
        return;
    const DrugEntry& entry = DrugCatalogue[PickedDrugIndex];
    FFFQMO editor(this, CleanText(entry.Name), entry.Price);
    ShowModal(editor);
    ShowMyOffers();
}

void FormMyOrder::uploadPriceList() {
    {
        FormUpload upload(this, priceListFolder_);
        ShowModal(upload);
    }
    ShowMyOffers();
}
