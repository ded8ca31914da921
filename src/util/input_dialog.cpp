/*
 * Builds the one-line input dialog and records in answer_ which of OK, Cancel or closing ended it,
 * with the box's text on OK; each of the three exits sets answer_ before handing over to QDialog.
 * AskInput runs the dialog modally and returns that record, and given() turns it into a yes or no.
 */
#include "util/input_dialog.h"

#include "util/clickable_label.h"
#include "util/dialogs.h"
#include "util/enter_key.h"
#include "util/named_control.h"
#include "util/number_text.h"
#include "util/window_caption.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// An empty box after OK reads as 0, not the Cancel number, so it counts as given; "16711935.0" or
// " 16711935x" read as that number and count as Cancel.
bool InputAnswer::given() const {
    return end == End::Accepted && !IsCancelledInput(text);
}

InputDialog::InputDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FFFIB"));
    SetNoCaption(*this);
    setModal(true);
    setMinimumWidth(380);

    title_ = NamedControl<QLabel>(QStringLiteral("Title"), this);
    title_->setWordWrap(true);
    title_->setTextFormat(Qt::PlainText);
    userInput_ = NamedControl<QLineEdit>(QStringLiteral("UserInput"), this);
    new EnterOnRelease(userInput_, [this] { accept(); });

    auto* ok = MakeButtonLabel(QStringLiteral("LLLOK"), QStringLiteral("OK"), this);
    auto* cancel = MakeButtonLabel(QStringLiteral("LLLCancel"), QStringLiteral("Cancel"), this);
    auto* help = MakeButtonLabel(QStringLiteral("LLLChoices"), QStringLiteral("Help"), this);
    for (ClickableLabel* label : {ok, cancel, help})
        label->setMinimumSize(80, 28);
    connect(ok, &ClickableLabel::clicked, this, &InputDialog::accept);
    connect(cancel, &ClickableLabel::clicked, this, &InputDialog::cancelInput);
    // UserHelp is read at the click, so it may be set at any time after construction.
    connect(help, &ClickableLabel::clicked, this, [this] { ShowMessage(UserHelp); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title_);
    layout->addWidget(userInput_);
    layout->addLayout(buttons);
    userInput_->setFocus();
}

void InputDialog::setPrompt(const QString& prompt) {
    title_->setText(prompt);
}

void InputDialog::setStartValue(const QString& value) {
    userInput_->setText(value);
}

void InputDialog::accept() {
    answer_ = {InputAnswer::End::Accepted, userInput_->text()};
    QDialog::accept();
}

void InputDialog::cancelInput() {
    // Cancel and the frame both end in QDialog::reject, so only answer_.end tells them apart.
    answer_ = {InputAnswer::End::Cancelled, {}};
    QDialog::reject();
}

void InputDialog::reject() {
    answer_ = {InputAnswer::End::Closed, {}};
    QDialog::reject();
}

InputAnswer AskInput(const QString& prompt, const QString& startValue) {
    InputDialog dialog;
    dialog.setPrompt(prompt);
    dialog.setStartValue(startValue);
    ShowModal(dialog);
    return dialog.answer();
}

bool IsCancelledInput(const QString& answer) {
    return ReadNumber(answer) == ReadNumber(CancelledInput);
}
