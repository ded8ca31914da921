/*
 * Edits the logged-in account's profile. load reads the row for the account key of InnerStorId
 * into four fields and locks each stored name, governorate and district. chooseGovernorate fills
 * governorate and district from the picker's shared PickedMohafaza and PickedMarkaz. save checks
 * the fields with ProfileRefusal, writes all four, closes, and reloads the account so the rest of
 * the program sees the change.
 */
#include "accounts/form_store_edit.h"

#include "accounts/account_store.h"
#include "accounts/governorate_picker.h"
#include "accounts/load_account.h"
#include "accounts/profile_store.h"
#include "data/gateway.h"
#include "util/clickable_label.h"
#include "util/dialogs.h"
#include "util/named_control.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// Typing limits for a new name and address; load widens them to fit a longer stored value.
constexpr int kNameLength = 20;
constexpr int kAddressLength = 40;

// A label that shows a stored value, as it was stored.
void MakeWhiteField(QLabel* label) {
    // Plain text, so a stored value is never read as rich text markup.
    label->setTextFormat(Qt::PlainText);
    label->setMinimumHeight(30);
    label->setStyleSheet(QStringLiteral("QLabel { background: white; border: 1px solid #a0a0a0; "
                                        "padding: 2px 6px; } QLabel:disabled { color: #505050; }"));
}
} // namespace

ProfileEditor::ProfileEditor(const QString& storeId, QWidget* parent)
    : QDialog(parent), InnerStorId(storeId) {
    setObjectName(QStringLiteral("FormStoreEdit"));
    setWindowTitle(QStringLiteral("تعديل بيانات المخزن"));
    setMinimumWidth(460);

    textName_ = NamedControl<QLineEdit>(QStringLiteral("TextName"), this);
    textName_->setMaxLength(kNameLength);

    // The governorate label is the only way to the picker; the district label only shows the
    // picker's result.
    lllMohafaza_ = NamedControl<ClickableLabel>(QStringLiteral("LLLMohafaza"), QString(), this);
    MakeWhiteField(lllMohafaza_);
    connect(lllMohafaza_, &ClickableLabel::clicked, this, &ProfileEditor::chooseGovernorate);

    lllMarkaz_ = NamedControl<QLabel>(QStringLiteral("LLLMarkaz"), this);
    lllMarkaz_->setAlignment(Qt::AlignCenter);
    MakeWhiteField(lllMarkaz_);

    textAdress_ = NamedControl<QLineEdit>(QStringLiteral("TextAdress"), this);
    textAdress_->setMaxLength(kAddressLength);

    auto* command1 =
        NamedControl<QPushButton>(QStringLiteral("Command1"), QStringLiteral("حفظ"), this);
    // Not auto-default, so Enter in a text box does not save.
    command1->setAutoDefault(false);
    connect(command1, &QPushButton::clicked, this, &ProfileEditor::save);

    // Right to left: each caption stands to the right of its field.
    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("اسم الصيدلية او المخزن"), textName_);
    fields->addRow(QStringLiteral("المحافظة"), lllMohafaza_);
    fields->addRow(QStringLiteral("المركز"), lllMarkaz_);
    fields->addRow(QStringLiteral("تكملة العنوان"), textAdress_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(command1, 0, Qt::AlignLeft);
    setTabOrder(textName_, lllMohafaza_);
    setTabOrder(lllMohafaza_, textAdress_);
    setTabOrder(textAdress_, command1);

    load();
}

void ProfileEditor::load() {
    const QString key = AccountKey(InnerStorId);
    // An empty key leaves every field empty and enabled.
    if (key.isEmpty())
        return;
    const auto read = ReadProfile(DbConnection(), key);
    // A failed read or a missing row also leaves the fields as built.
    if (!read || !*read)
        return;
    const Profile& profile = **read;
    // A longer value stored by the operator is shown (and saved back) whole, not cut.
    textName_->setMaxLength(std::max(kNameLength, static_cast<int>(profile.storename.size())));
    textAdress_->setMaxLength(
        std::max(kAddressLength, static_cast<int>(profile.storeadress.size())));
    textName_->setText(profile.storename);
    lllMohafaza_->setText(profile.mohafaza);
    lllMarkaz_->setText(profile.markaz);
    textAdress_->setText(profile.storeadress);
    // Written once: a name, governorate or district already stored cannot change here.
    textName_->setEnabled(profile.storename.isEmpty());
    // A disabled clickable label takes no clicks, so a stored governorate also keeps the picker
    // from opening.
    lllMohafaza_->setEnabled(profile.mohafaza.isEmpty());
    lllMarkaz_->setEnabled(profile.markaz.isEmpty());
}

void ProfileEditor::chooseGovernorate() {
    GovernoratePicker picker(this);
    ShowModal(picker);
    lllMarkaz_->setText(PickedMarkaz);
    lllMohafaza_->setText(PickedMohafaza);
}

void ProfileEditor::save() {
    // Locked fields are read too, so stored values are written back unchanged.
    const Profile profile{textName_->text(), lllMohafaza_->text(), lllMarkaz_->text(),
                          textAdress_->text()};
    // ProfileRefusal gives a message when the profile is refused; nothing is written then.
    if (const auto refusal = ProfileRefusal(profile)) {
        ShowMessage(*refusal, MessageIcon::Exclamation);
        return;
    }
    const QString key = AccountKey(InnerStorId);
    // The same key as in load, derived again from InnerStorId.
    SaveProfile(DbConnection(), key, profile);
    accept();
    // Reloads after closing, so the logged-in account's data includes the saved profile.
    LoadAccount(key);
}
