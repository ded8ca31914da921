#pragma once

#include <QDialog>

class ClickableLabel;
class QLabel;
class QLineEdit;

// What the input dialog left: the text of its box after OK, CancelledInput after Cancel.
// It keeps the previous value when the dialog was closed any other way.
extern QString InputBoxResult;
inline const QString CancelledInput = QStringLiteral("16711935");

// The one-line input dialog: a prompt, a text box, OK, Cancel and Help.
class InputDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputDialog(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);
    void setStartValue(const QString& value);
    QString UserHelp;

    void accept() override; // OK
    void cancelInput();     // Cancel

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* title_;
    QLineEdit* userInput_;
};

// Shows InputDialog with the prompt (and a starting value) and returns InputBoxResult.
QString AskInput(const QString& prompt, const QString& startValue = {});
// True when an answer means Cancel: its number is that of CancelledInput.
bool IsCancelledInput(const QString& answer);
