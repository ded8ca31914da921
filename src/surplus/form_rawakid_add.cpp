/*
 * Builds the window for posting one surplus item. It sends the four fields as typed, together with
 * the acting member and the current time, to PostSurplus. PostSurplus decides the outcome. store
 * turns that outcome into one of three results: staying open, showing a length message, or
 * closing.
 */
#include "surplus/form_rawakid_add.h"

#include "data/gateway.h"
#include "session/current_account.h"
#include "surplus/surplus_posting.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/named_control.h"

#include <QComboBox>
#include <QFormLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SurplusPostingDialog::SurplusPostingDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormRawakidAdd"));
    setWindowTitle(QStringLiteral("اضافة دواء راكد"));
    setWindowIcon(QIcon(QStringLiteral(":/rukna.png")));
    setModal(true);
    setMinimumWidth(420);

    textDrugName_ = NamedControl<QLineEdit>(QStringLiteral("TextDrugName"), this);
    expiry_ = NamedControl<QComboBox>(QStringLiteral("CCCEXPIRE"), this);
    // Not editable, so the expiry can only be one of the listed entries, or nothing at all.
    expiry_->setEditable(false);
    expiry_->addItems(ExpiryEntries(Now().date()));
    // No entry is chosen at first, so the member must pick a month. An untouched box passes an
    // empty expiry text.
    expiry_->setCurrentIndex(-1);
    expiry_->setMaxVisibleItems(12);
    textQuant_ = NamedControl<QLineEdit>(QStringLiteral("TextQuant"), this);
    textPrice_ = NamedControl<QLineEdit>(QStringLiteral("Textprice"), this);
    auto* cmdOk = NamedControl<QPushButton>(QStringLiteral("CMDOK"), QStringLiteral("OK"), this);
    // The default button, so pressing Enter in any field runs store.
    cmdOk->setDefault(true);
    connect(cmdOk, &QPushButton::clicked, this, &SurplusPostingDialog::store);

    // Right to left, each caption stands to the right of its field.
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("اسم الدواء"), textDrugName_);
    fields->addRow(QStringLiteral("تاريخ الصلاحية"), expiry_);
    fields->addRow(QStringLiteral("الكمية"), textQuant_);
    fields->addRow(QStringLiteral("سعر الجمهور"), textPrice_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(cmdOk, 0, Qt::AlignHCenter);
    // Tab moves down the fields in their shown order and ends on OK.
    setTabOrder(textDrugName_, expiry_);
    setTabOrder(expiry_, textQuant_);
    setTabOrder(textQuant_, textPrice_);
    setTabOrder(textPrice_, cmdOk);
    textDrugName_->setFocus();
}

// A failed check leaves the window as it is for the member to correct; once the
// insert has run the window closes, the server's refusal having been reported.
void SurplusPostingDialog::store() {
    const SurplusDraft draft{textDrugName_->text(), expiry_->currentText(), textQuant_->text(),
                             textPrice_->text()};
    switch (PostSurplus(DbConnection(), ActingAccount(), draft, Now())) {
    // Neither Refused nor TooLong closes the window; only TooLong gets its message here.
    case PostOutcome::Refused:
        return;
    case PostOutcome::TooLong:
        ShowMessage(
            QStringLiteral("اسم الدواء طويل: الحد الاقصى %1 حرفا").arg(kSurplusDrugNameWidth),
            MessageIcon::Exclamation);
        return;
    case PostOutcome::Stored:
    case PostOutcome::Failed:
        accept();
        return;
    }
}
