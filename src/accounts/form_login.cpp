/*
 * Runs the login window's steps. A typed user number is reduced to its account key and checked for
 * width. The password is then either checked against the stored one or, for a number without one,
 * confirmed and stored as its first password. When the opened connection says the server enforces
 * members, the guest connection instead reads the member's status and registers a new number, and
 * a separate connection is opened as the member and installed. During that work
 * ServerFailuresExplained swaps the guest's error sink so failures reach the program's sink led by
 * an explanation, and it puts the old sink back when it goes out of scope.
 */
#include "accounts/form_login.h"

#include "accounts/account_store.h"
#include "accounts/load_account.h"
#include "accounts/member_login.h"
#include "accounts/password_hash.h"
#include "accounts/saved_login.h"
#include "data/gateway.h"
#include "util/clickable_label.h"
#include "util/dialogs.h"
#include "util/enter_key.h"
#include "util/input_dialog.h"
#include "util/named_control.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The same limit caps the password box, so no longer password can be typed.
constexpr int kMaximumPasswordLength = 128;

// While a login works through the guest connection, a failure of the server reaches the
// user led by a plain sentence: the window stays, and the user knows to try again later.
class ServerFailuresExplained {
public:
    // Saves the gateway's current sink before replacing it; the replacement captures a copy of
    // that sink, not this object, and passes nothing on when the saved sink is empty.
    explicit ServerFailuresExplained(Gateway& gateway)
        : gateway_(gateway), programSink_(gateway.errorSink()) {
        gateway.setErrorSink([sink = programSink_](const QString& error) {
            if (sink)
                sink(QStringLiteral("تعذر تسجيل الدخول: خادم قاعدة البيانات لا يرد او رفض "
                                    "الطلب. حاول مرة اخرى بعد قليل، وان تكرر ذلك فاتصل بمسئول "
                                    "النظام.\n") +
                     error);
        });
    }
    // Puts the saved sink back, so the wrapper lasts only as long as this object's scope, such as
    // one connectMember call.
    ~ServerFailuresExplained() { gateway_.setErrorSink(programSink_); }
    // Not copyable: a copy would restore the sink a second time, possibly over a sink installed
    // later.
    ServerFailuresExplained(const ServerFailuresExplained&) = delete;
    ServerFailuresExplained& operator=(const ServerFailuresExplained&) = delete;

    // Where the program's failures went before.
    const Gateway::ErrorSink& programSink() const { return programSink_; }

private:
    Gateway& gateway_;
    Gateway::ErrorSink programSink_;
};

} // namespace

LoginDialog::LoginDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormLogin"));
    setWindowTitle(QStringLiteral("سجل دخولك"));
    setMinimumWidth(360);

    auto* label1 =
        NamedControl<QLabel>(QStringLiteral("Label1"), QStringLiteral("رقم المستخدم"), this);
    textID_ = NamedControl<QLineEdit>(QStringLiteral("TextID"), this);
    textID_->setInputMethodHints(Qt::ImhDigitsOnly);

    auto* labelPassword =
        NamedControl<QLabel>(QStringLiteral("LabelPassword"), QStringLiteral("كلمة المرور"), this);
    textPassword_ = NamedControl<QLineEdit>(QStringLiteral("TextPassword"), this);
    textPassword_->setEchoMode(QLineEdit::Password);
    textPassword_->setMaxLength(kMaximumPasswordLength);

    okButton_ = MakeButtonLabel(QStringLiteral("Command2"), QStringLiteral("موافق"), this);
    okButton_->setMinimumSize(100, 32);
    connect(okButton_, &ClickableLabel::clicked, this, &LoginDialog::logIn);

    // Enter in either box logs in when the key is released.
    for (QLineEdit* box : {textID_, textPassword_})
        new EnterOnRelease(box, [this] { logIn(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(label1, 0, 0);
    layout->addWidget(textID_, 0, 1);
    layout->addWidget(labelPassword, 1, 0);
    layout->addWidget(textPassword_, 1, 1);
    layout->addWidget(okButton_, 2, 1, Qt::AlignLeft);
    setTabOrder(textID_, textPassword_);
    setTabOrder(textPassword_, okButton_);

    // Must run before the focus is chosen: a filled number sends the cursor to the password box.
    OPenLogin();
    (textID_->text().isEmpty() ? textID_ : textPassword_)->setFocus();
}

void LoginDialog::OPenLogin() {
    textID_->setText(ReadSavedLogin());
}

void LoginDialog::logIn() {
    const QString typed = textID_->text();
    // For example "010 1234 5678" gives "1012345678", ten digits, within the width of 11; text
    // that does not start with a number other than 0 gives an empty key, and the click then does
    // nothing and shows no message.
    const QString key = AccountKey(typed);
    if (key.isEmpty())
        return;
    if (key.size() > kAccountKeyWidth) {
        ShowMessage(QStringLiteral("رقم المستخدم لا يزيد عن %1 رقما").arg(kAccountKeyWidth),
                    MessageIcon::Exclamation);
        return;
    }
    const QString password = textPassword_->text();
    if (password.isEmpty()) {
        ShowMessage(QStringLiteral("اكتب كلمة المرور"), MessageIcon::Exclamation);
        textPassword_->setFocus();
        return;
    }

    // Disables the fields for the whole server exchange; every path below reaches
    // setWorking(false) before returning.
    setWorking(true);
    // The server says, once the connection is open, whether it checks the members itself.
    const bool opened = DbConnection().open();
    // A failed open admits no one and takes neither path.
    const bool byServer = opened && DbConnection().serverEnforced();
    const bool admitted =
        opened && (byServer ? admitByServer(key, password) : admit(key, password));
    setWorking(false);
    if (!admitted)
        return;
    // Saves the number as typed, not its key, and before the account is loaded, so it is saved
    // even when loading fails.
    SaveLogin(typed);
    // When loading fails on a server-enforced login, the installed member connection is dropped
    // for the guest one again and the window stays open.
    if (LoadAccount(key))
        accept();
    else if (byServer)
        ReturnToGuestConnection();
}

bool LoginDialog::admitByServer(const QString& key, const QString& password) {
    // A new login starts from the guest login: whoever was logged in is no longer.
    ReturnToGuestConnection();
    CurrentAccount.blank();
    auto member = connectMember(key, password);
    if (!member)
        return false;
    InstallGateway(std::move(member));
    return true;
}

std::unique_ptr<Gateway> LoginDialog::connectMember(const QString& key, const QString& password) {
    Gateway& guest = DbConnection();
    // Lives until return, so the status read, the registration and the reportError below all go
    // through the explaining sink.
    const ServerFailuresExplained failures(guest);
    const auto status = ReadMemberStatus(guest, key);
    if (!status)
        return nullptr;
    // An existing account without a login of its own cannot be given one from here.
    if (*status == MemberStatus::NoLogin) {
        ShowMessage(QStringLiteral("هذا الحساب ليس له كلمة مرور بعد: اطلب من مسئول النظام "
                                   "تحديد كلمة مرور له ثم سجل الدخول بها"),
                    MessageIcon::Exclamation);
        return nullptr;
    }
    // Only an unknown number is registered; after registration the code falls through and connects
    // as the member with the password just registered.
    if (*status == MemberStatus::Unknown) {
        if (!confirmNewPassword(password))
            return nullptr;
        const auto registration = RegisterMember(guest, key, password);
        if (!registration)
            return nullptr;
        if (*registration == Registration::Taken) {
            ShowMessage(QStringLiteral("تم تسجيل هذا الرقم من جهاز اخر الان: سجل الدخول بكلمة "
                                       "المرور التي اختارها صاحبه"),
                        MessageIcon::Exclamation);
            textPassword_->clear();
            return nullptr;
        }
    }
    // Given the program's own sink, so this connection's later failures are not led by the login
    // sentence.
    MemberConnection member =
        ConnectAsMember(guest.settings(), key, password, failures.programSink());
    // A wrong password shows its own message; any other failure without a gateway is reported
    // through the guest, led by the explanation.
    if (member.wrongPassword)
        refuseWrongPassword();
    else if (!member.gateway)
        guest.reportError(member.failure);
    return std::move(member.gateway);
}

bool LoginDialog::admit(const QString& key, const QString& password) {
    // Both NoAccount and NoPassword go to the first-password branch.
    const auto state = ReadPasswordState(DbConnection(), key);
    if (!state)
        return false;
    LoginCheck check = LoginCheck::Failed;
    if (*state == PasswordState::HasPassword) {
        check = CheckPassword(DbConnection(), key, password);
    } else {
        if (!confirmNewPassword(password))
            return false;
        // The hash is made here, outside SetFirstPassword's transaction; an empty hash counts as
        // failure and nothing is stored.
        const QString hash = HashPassword(password);
        if (hash.isEmpty()) {
            ShowMessage(QStringLiteral("تعذر حفظ كلمة المرور، حاول مرة اخرى"),
                        MessageIcon::Critical);
            return false;
        }
        // May still come back WrongPassword when another login set a password between the read
        // above and this call.
        check = SetFirstPassword(DbConnection(), key, password, hash);
    }
    if (check == LoginCheck::WrongPassword)
        refuseWrongPassword();
    // Failed returns false with no message from this method.
    return check == LoginCheck::Admitted;
}

void LoginDialog::refuseWrongPassword() {
    // Blanks the account so a refused login leaves no one logged in.
    CurrentAccount.blank();
    ShowMessage(QStringLiteral("كلمة المرور غير صحيحة"), MessageIcon::Exclamation);
    textPassword_->clear();
    textPassword_->setFocus();
}

bool LoginDialog::confirmNewPassword(const QString& password) {
    if (password.size() < kMinimumPasswordLength) {
        ShowMessage(PasswordTooShortMessage(), MessageIcon::Exclamation);
        textPassword_->setFocus();
        return false;
    }
    InputDialog confirm(this);
    confirm.setPrompt(QStringLiteral("اعد كتابة كلمة المرور للتاكيد"));
    // The box is found by object name; when the dialog has no such child, the confirmation is
    // typed unmasked.
    if (auto* box = confirm.findChild<QLineEdit*>(QStringLiteral("UserInput")))
        box->setEchoMode(QLineEdit::Password);
    ShowModal(confirm);
    // Closing or cancelling the confirmation returns false with no message and keeps the typed
    // password.
    const bool answered = confirm.answer().end == InputAnswer::End::Accepted;
    const bool confirmed = answered && confirm.answer().text == password;
    if (answered && !confirmed) {
        ShowMessage(QStringLiteral("كلمتا المرور غير متطابقتين"), MessageIcon::Exclamation);
        textPassword_->clear();
        textPassword_->setFocus();
    }
    return confirmed;
}

// While the server works the fields are disabled, and painted so before the wait.
void LoginDialog::setWorking(bool working) {
    for (QWidget* control : {static_cast<QWidget*>(textID_), static_cast<QWidget*>(textPassword_),
                             static_cast<QWidget*>(okButton_)})
        control->setEnabled(!working);
    // Only when entering the working state: pending events are processed so the disabled look is
    // painted before the server call.
    if (working)
        QCoreApplication::processEvents();
}
