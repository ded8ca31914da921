#include "offers/offer_editor.h"

#include "data/field_text.h"
#include "offers/named_control.h"
#include "offers/offer_store.h"
#include "util/dialogs.h"
#include "util/enter_key.h"
#include "util/member_text.h"
#include "util/number_text.h"
#include "util/trade_limits.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

OfferEditor::OfferEditor(QWidget* parent, const QString& drugName, float price)
    : QDialog(parent), MyDrugName(drugName), MyPrice(price) {
    setObjectName(QStringLiteral("FFFQMO"));
    setWindowTitle(QStringLiteral("تحديث خصم الدواء"));
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(360);

    textDrugName_ = NamedControl<QLineEdit>(QStringLiteral("TextDrugName"), this);
    textPrice_ = NamedControl<QLineEdit>(QStringLiteral("TextPrice"), this);
    textDisk_ = NamedControl<QLineEdit>(QStringLiteral("TextDisk"), this);
    textMin_ = NamedControl<QLineEdit>(QStringLiteral("TextMin"), this);
    cccOk_ = NamedControl<QPushButton>(QStringLiteral("CccOk"), QStringLiteral("حفظ"), this);
    connect(cccOk_, &QPushButton::clicked, this, &OfferEditor::save);

    auto* form = new QFormLayout(this);
    form->addRow(NamedControl<QLabel>(QStringLiteral("Label1"), QStringLiteral("الدواء"), this),
                 textDrugName_);
    form->addRow(NamedControl<QLabel>(QStringLiteral("Label2"), QStringLiteral("السعر"), this),
                 textPrice_);
    form->addRow(NamedControl<QLabel>(QStringLiteral("Label3"), QStringLiteral("الخصم"), this),
                 textDisk_);
    form->addRow(
        NamedControl<QLabel>(QStringLiteral("Label4"), QStringLiteral("الكمية المتاحة"), this),
        textMin_);
    form->addRow(cccOk_);

    // The discount comes first: it is what a warehouse changes most.
    setTabOrder(textDisk_, textDrugName_);
    setTabOrder(textDrugName_, textPrice_);
    setTabOrder(textPrice_, textMin_);
    setTabOrder(textMin_, cccOk_);
    // Enter moves on to the next box when the key is released; the press is kept from
    // the dialog so that it does not save.
    const std::pair<QLineEdit*, QWidget*> nextOnEnter[] = {{textDrugName_, textPrice_},
                                                           {textPrice_, textDisk_},
                                                           {textDisk_, textMin_},
                                                           {textMin_, cccOk_}};
    for (const auto& [box, next] : nextOnEnter)
        new EnterOnRelease(box, [next] { next->setFocus(); });
    textDisk_->setFocus();

    load();
}

void OfferEditor::load() {
    if (MyDrugName.isEmpty())
        return;
    textDrugName_->setText(MyDrugName);
    textPrice_->setText(NumberText(MyPrice));
    // A name the offer table cannot hold stays open so that it can be shortened.
    textDrugName_->setEnabled(CleanText(MyDrugName).size() > kDrugNameWidth);
}

void OfferEditor::save() {
    // Five characters typed, holding a letter or digit: an offer without a name is never sent.
    const QString name = CleanMemberText(textDrugName_->text());
    if (textDrugName_->text().size() < 5 || !HasLetterOrDigit(name))
        return;
    const double price = ReadNumber(textPrice_->text());
    if (price < 1 || !IsPriceInRange(price))
        return;
    const double discount = ReadNumber(textDisk_->text());
    if (discount < 1 || !IsDiscountInRange(discount))
        return;
    if (ReadNumber(textMin_->text()) < 1)
        textMin_->setText(QStringLiteral("1"));
    if (!IsQuantityInRange(ReadNumber(textMin_->text())))
        return;
    const auto outcome = PublishOffer(name, price, discount, ReadNumber(textMin_->text()));
    switch (outcome) {
    case PublishOutcome::Published:
        accept();
        break;
    case PublishOutcome::NameTooLong:
        ShowMessage(
            QStringLiteral("اسم الدواء اطول من %1 حرفا، اختصره ثم احفظ").arg(kDrugNameWidth),
            MessageIcon::Exclamation);
        textDrugName_->setEnabled(true);
        textDrugName_->setFocus();
        break;
    case PublishOutcome::Failed:
        break; // the gateway has told the user; the values stay for another try
    }
}
