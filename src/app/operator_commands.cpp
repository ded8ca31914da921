#include "app/operator_commands.h"

#include "accounts/form_store_data.h"
#include "data/enforced_server.h"
#include "data/field_text.h"
#include "data/gateway.h"
#include "data/schema.h"
#include "fulfilment/form_all_orders.h"
#include "fulfilment/order_store.h"
#include "session/current_account.h"
#include "session/settings.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/input_dialog.h"
#include "util/number_text.h"

namespace {

const QString kNoRightsMessage = QStringLiteral("لا تمتلك الصلاحيات");

// Codes are compared by their numeric value, so blanks, leading zeros and trailing
// non-digits do not matter. A code that is unset or not a number never matches, and
// neither does a dialog left without an answer, whatever the code.
bool CodeMatches(const InputAnswer& answer, const QString& code) {
    const double expected = ReadNumber(code);
    return expected > 0 && answer.given() && ReadNumber(answer.text) == expected;
}

bool AskOperatorCode(const QString& prompt, const QString& code) {
    if (code.isEmpty()) {
        ShowMessage(kCodeNotSetMessage, MessageIcon::Exclamation);
        return false;
    }
    return CodeMatches(AskInput(prompt), code);
}

// Whether the server of the program's connection decides who may do what; a PostgreSQL
// connection that has not opened yet is opened to ask it.
bool ServerDecides() {
    Gateway& gateway = DbConnection();
    return gateway.settings().dialectBackend() == Backend::Postgres &&
           OpenedServerEnforced(gateway).value_or(false);
}

// The operator's check before a command. Where the server decides, it is the server's
// operator role: a code from the desk's own settings, which any member can write, would
// prove nothing and is not asked; the server refuses the work to anyone else anyway.
bool OperatorAdmitted(const QString& prompt, const QString& code) {
    if (!ServerDecides())
        return AskOperatorCode(prompt, code);
    if (IsOperatorAccount())
        return true;
    ShowMessage(kNoRightsMessage);
    return false;
}

} // namespace

void ResetDatabase() {
    if (ServerDecides()) {
        ShowMessage(QStringLiteral("هذه القاعدة على خادم يحدد صلاحيات كل عضو: اعادة انشاء "
                                   "الجداول من عمل مالك قاعدة البيانات على الخادم (rukna "
                                   "--setup-server، راجع خطوات الخادم المشترك في ملف README). "
                                   "لم يتم تغيير شيء."),
                    MessageIcon::Information);
        return;
    }
    if (!AskOperatorCode(QStringLiteral("Enter Function RST50 Password"),
                         Settings().operators.resetCode))
        return;
    for (const auto create :
         {CreateAccountTable, CreateOfferTable, CreateOrderTable, CreateSurplusTable}) {
        if (const auto error = create(DbConnection())) {
            DbConnection().reportError(*error);
            return;
        }
    }
    ShowMessage(QStringLiteral("Finish all"), MessageIcon::Information);
}

QString ClearTradeQuestion(const QDateTime& now) {
    // The date of two days ago as a number: a leading zero of the year is dropped.
    const QString twoDaysAgo = NumberText(ReadNumber(DateStamp(now.addDays(-2))));
    const QString lineEnd = QStringLiteral("\r\n");
    return QStringLiteral("سيتم حذف جميع طبيات الشراء") + lineEnd +
           QStringLiteral("وكذلك حذف جميع  معروضات المخازن ") + lineEnd + twoDaysAgo + lineEnd +
           QStringLiteral("هل تود الاستمرار") + lineEnd;
}

void ClearTrade() {
    if (!OperatorAdmitted(QStringLiteral("Enter Function DEL7 Password"),
                          Settings().operators.clearCode))
        return;
    if (!AskYesNo(ClearTradeQuestion(Now()), MessageIcon::Critical))
        return;
    ClearAllTrade(DbConnection());
}

void AllOrdersCommand(QWidget* parent) {
    if (!OperatorAdmitted(QString(), Settings().operators.allOrdersCode))
        return;
    AllOrdersList screen(parent);
    ShowModal(screen);
}

bool IsOperatorAccount() {
    // Where the server decides, it names the operators: the settings name nobody there.
    if (DbConnection().serverEnforced())
        return CurrentAccount.serverOperator;
    const QString account = CleanText(Settings().operators.account);
    return !account.isEmpty() && CurrentAccount.storeid == account;
}

void OpenMemberAdministration(QWidget* parent) {
    if (!IsOperatorAccount()) {
        ShowMessage(kNoRightsMessage);
        return;
    }
    MemberAdministration screen(parent);
    ShowModal(screen);
}

void ShowVersion() {
    ShowMessage(QStringLiteral("Current Version is 1809102100"));
}

void DownloadLatest(const std::function<void()>& quit,
                    const std::function<void(const QString&)>& open) {
    const QString page = Settings().operators.downloadPage.trimmed();
    if (page.isEmpty()) {
        ShowMessage(QStringLiteral("لم تحدد صفحة تحميل اخر اصدار في ملف الاعدادات"),
                    MessageIcon::Exclamation);
        return;
    }
    open(page);
    quit();
}

void CorrectUnreadableLetters(const std::function<bool()>& openRegionalSettings) {
    ShowMessage(QStringLiteral("In Next Screen you must choose  'Adminstrative'  then  'Change "
                               "system locale'   Then  'Arabic Egypt'  "));
    openRegionalSettings();
}
