#include "util/input_dialog.h"

#include "util/clickable_label.h"
#include "util/dialogs.h"
#include "util/number_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QString InputBoxResult;

InputDialog::InputDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FFFIB"));
    setWindowTitle(QString());
    setModal(true);
    setMinimumWidth(380);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("Title"));
    title_->setWordWrap(true);
    userInput_ = new QLineEdit(this);
    userInput_->setObjectName(QStringLiteral("UserInput"));
    userInput_->installEventFilter(this);

    auto* ok = MakeButtonLabel(QStringLiteral("LLLOK"), QStringLiteral("OK"), this);
    auto* cancel = MakeButtonLabel(QStringLiteral("LLLCancel"), QStringLiteral("Cancel"), this);
    auto* help = MakeButtonLabel(QStringLiteral("LLLChoices"), QStringLiteral("Help"), this);
    for (ClickableLabel* label : {ok, cancel, help})
        label->setMinimumSize(80, 28);
    connect(ok, &ClickableLabel::clicked, this, &InputDialog::accept);
    connect(cancel, &ClickableLabel::clicked, this, &InputDialog::cancelInput);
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
    InputBoxResult = userInput_->text();
    QDialog::accept();
}

void InputDialog::cancelInput() {
    InputBoxResult = CancelledInput;
    QDialog::reject();
}

// Enter accepts when the key is released, as the dialog always did; the press is
// swallowed so that the window does not act on it first.
bool InputDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == userInput_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat())
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString AskInput(const QString& prompt, const QString& startValue) {
    InputDialog dialog;
    dialog.setPrompt(prompt);
    dialog.setStartValue(startValue);
    ShowModal(dialog);
    return InputBoxResult;
}

bool IsCancelledInput(const QString& answer) {
    return ReadNumber(answer) == ReadNumber(CancelledInput);
}
