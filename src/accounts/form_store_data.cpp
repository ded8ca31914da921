/*
 * Shows every member account in a six-column grid and lets the operator change the selected
 * account's name, address, type or password, or delete it. Clicking a row copies its number cell
 * into numberButton_, and that button's text is the only record of the selection. Each action
 * reads it back and ignores it unless it is a mobile number. It then asks for a value in the input
 * dialog, checks it, and writes it through the store with DbConnection(). A successful write shows
 * Done.
 */
#include "accounts/form_store_data.h"

#include "accounts/member_store.h"
#include "accounts/password_hash.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "util/dialogs.h"
#include "util/flex_grid.h"
#include "util/grid_procedures.h"
#include "util/input_dialog.h"
#include "util/member_text.h"
#include "util/named_control.h"
#include "util/number_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>

namespace {

// Column indexes follow the header order set in load: name 0, number 1, address 5.
constexpr int kNameColumn = 0;
constexpr int kNumberColumn = 1;
constexpr int kAddressColumn = 5;
// Longest address, counted after cleaning, that changeAddress accepts.
constexpr int kMaxAddressLength = 50;

const QString kDone = QStringLiteral("Done");

// The answer of the input dialog, or nothing when it was left without one.
std::optional<QString> AskAnswer(const QString& prompt, const QString& startValue = {}) {
    // Returns nothing unless answer.given(), so callers stop without writing when the dialog was
    // left without an answer.
    const InputAnswer answer = AskInput(prompt, startValue);
    if (!answer.given())
        return std::nullopt;
    return answer.text;
}

// Shows Done only for a successful write; a failed one shows nothing here.
void ShowDoneIf(const StoreResult<>& written) {
    if (written)
        ShowMessage(kDone);
}

} // namespace

MemberAdministration::MemberAdministration(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormStoreData"));
    setWindowTitle(QStringLiteral("تعديل بيانات المخازن"));
    setWindowIcon(QIcon(QStringLiteral(":/rukna.png")));
    resize(900, 600);

    auto* heading = NamedControl<QLabel>(QStringLiteral("Label1"),
                                         QStringLiteral("ببانات الصيدليات الاعضاء"), this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setMinimumHeight(36);
    heading->setStyleSheet(QStringLiteral("QLabel { background: rgb(255, 192, 192); }"));

    grid_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    // Clicking any row, the header included, copies its number cell; the header's caption is not a
    // mobile number, so selectedNumber then returns empty.
    connect(grid_, &FlexGrid::Click, this,
            [this] { numberButton_->setText(grid_->TextMatrix(grid_->Row(), kNumberColumn)); });

    const auto button = [this](const char* name, const QString& caption) {
        auto* b = NamedControl<QPushButton>(QLatin1String(name), caption, this);
        // Not auto-default, so Enter in the window does not press one of these buttons.
        b->setAutoDefault(false);
        return b;
    };
    // The selected account number; clicking it does nothing.
    numberButton_ = button("CmdMobile", QString());
    numberButton_->setMinimumWidth(130);
    QPushButton* type = button("Command1", QStringLiteral("تعديل التصنيف"));
    QPushButton* remove = button("CMDDelete", QStringLiteral("حذف"));
    QPushButton* name = button("CMDName", QStringLiteral("تغيير الاسم"));
    QPushButton* password = button("CMDPassword", QStringLiteral("تعيين كلمة مرور"));
    QPushButton* address = button("CMDAdress", QStringLiteral("تغيير العنوان"));
    connect(type, &QPushButton::clicked, this, &MemberAdministration::changeType);
    connect(remove, &QPushButton::clicked, this, &MemberAdministration::deleteMember);
    connect(name, &QPushButton::clicked, this, &MemberAdministration::changeName);
    connect(password, &QPushButton::clicked, this, &MemberAdministration::setPassword);
    connect(address, &QPushButton::clicked, this, &MemberAdministration::changeAddress);

    // Right to left: the selection stands rightmost, the address button leftmost.
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {numberButton_, type, remove, name, password, address})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(grid_, 1);
    layout->addLayout(buttons);

    load();
}

void MemberAdministration::load() {
    // Only the header row is left, so a reload starts from an empty list.
    grid_->setRows(1);
    grid_->setCols(6);
    const QStringList headers{QStringLiteral("الاسم"),    QStringLiteral("المحمول"),
                              QStringLiteral("المحافظة"), QStringLiteral("المركز"),
                              QStringLiteral("التصنيف"),  QStringLiteral("العنوان")};
    for (int col = 0; col < headers.size(); ++col)
        grid_->setTextMatrix(0, col, headers[col]);
    // One width per column, in header order, in the grid's own units.
    SetColumnWidths(*grid_, QStringLiteral("2700-1600-1200-1200-800-4500"));
    CenterFlexColumns(*grid_);

    // Each account goes in under the header, so the last one read stands at the top.
    GridFill fill(*grid_);
    const auto members = ListMembers(DbConnection());
    // When the list cannot be read, the grid keeps just its header.
    if (!members)
        return;
    for (const MemberRow& m : *members)
        fill.add({m.storename, m.storeid, m.mohafaza, m.markaz, m.storetype, m.storeadress});
}

// The account number of the row clicked last, when it is a mobile number; every
// change is keyed by it and does nothing without it.
QString MemberAdministration::selectedNumber() const {
    const QString number = numberButton_->text();
    // For example, before any click the button is blank, so every action returns at once.
    return IsMobileNumber(number) ? number : QString();
}

QString MemberAdministration::currentCell(int col) const {
    // The selected row's cell, cleaned, used as the input dialog's start value.
    return CleanText(grid_->TextMatrix(grid_->Row(), col));
}

void MemberAdministration::changeName() {
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    const auto answer = AskAnswer(QStringLiteral("ادخل الاسم"), currentCell(kNameColumn));
    if (!answer)
        return;
    const QString name = CleanMemberText(*answer);
    // Takes a name of 4 to 12 characters after cleaning, with at least one letter or digit;
    // anything else is dropped with no message.
    if (name.size() < 4 || name.size() > 12 || !HasLetterOrDigit(name))
        return;
    ShowDoneIf(RenameMember(DbConnection(), number, name));
}

void MemberAdministration::changeAddress() {
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    const auto answer = AskAnswer(QStringLiteral("ادخل تكملة العنوان  ما بعد المحافظة والمركز"),
                                  currentCell(kAddressColumn));
    if (!answer)
        return;
    const QString address = CleanMemberText(*answer);
    // The letter check applies only to a non-empty answer, so an empty answer goes through and
    // clears the stored address.
    if (!answer->isEmpty() && !HasLetterOrDigit(address)) {
        ShowMessage(QStringLiteral("العنوان يجب ان يحتوي علي حروف او ارقام"),
                    MessageIcon::Exclamation);
        return;
    }
    if (address.size() > kMaxAddressLength) {
        ShowMessage(QStringLiteral("العنوان اطول من %1 حرفا، برجاء اختصاره").arg(kMaxAddressLength),
                    MessageIcon::Exclamation);
        return;
    }
    ShowDoneIf(ChangeMemberAddress(DbConnection(), number, address));
}

void MemberAdministration::changeType() {
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    const auto answer = AskAnswer(QStringLiteral("ادخل رقم 1 للصيدلية ورقم 2 للمخزن"));
    if (!answer)
        return;
    // Only exactly 1 or 2 passes; for example "1.5" reads as 1.5 and is refused, so the cast below
    // never truncates.
    const double type = ReadNumber(*answer);
    if (type != 1 && type != 2) {
        ShowMessage(QStringLiteral("القيمة الصيحة هي 1 للصيدلية و2 للمخزن"));
        return;
    }
    ShowDoneIf(ChangeMemberType(DbConnection(), number, static_cast<int>(type)));
}

void MemberAdministration::deleteMember() {
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    const QString question = QStringLiteral("هل تود بالفعل حذف") + QLatin1Char('\n') +
                             grid_->TextMatrix(grid_->Row(), kNameColumn) + QLatin1Char('\n');
    if (!AskYesNo(question, MessageIcon::Critical))
        return;
    // No Done is shown after a delete.
    DeleteMember(DbConnection(), number);
}

void MemberAdministration::setPassword() {
    const QString number = selectedNumber();
    if (number.isEmpty())
        return;
    const auto answer =
        AskAnswer(QStringLiteral("ادخل كلمة المرور الجديدة للعضو (%1 احرف على الاقل)")
                      .arg(kMinimumPasswordLength));
    if (!answer)
        return;
    // Only the length is checked; unlike a first login, the password is not asked for twice.
    if (answer->size() < kMinimumPasswordLength) {
        ShowMessage(PasswordTooShortMessage(), MessageIcon::Exclamation);
        return;
    }
    ShowDoneIf(SetMemberPassword(DbConnection(), number, *answer));
}
