#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;

// The number that Cancel once left as the dialog's answer: typed and confirmed with
// OK it still reads as Cancel.
inline const QString CancelledInput = QStringLiteral("16711935");

// How the input dialog was left, and the text of its box after OK (as typed, no
// trimming).
struct InputAnswer {
    enum class End { Accepted, Cancelled, Closed };
    End end = End::Closed;
    QString text;

    // OK with an answer to act on: anything but the number of Cancel. Cancel and
    // closing the window from its frame or with Escape are never an answer.
    bool given() const;
};

// The one-line input dialog: a prompt, a text box, OK, Cancel and Help. Enter in the
// box is OK, unless the key was pressed before the dialog opened.
class InputDialog : public QDialog {
    Q_OBJECT
public:
    explicit InputDialog(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);
    void setStartValue(const QString& value);
    QString UserHelp;

    void accept() override; // OK
    void cancelInput();     // Cancel
    void reject() override; // the window's frame or Escape
    // How the dialog was left; Closed until then.
    const InputAnswer& answer() const { return answer_; }

private:
    QLabel* title_;
    QLineEdit* userInput_;
    InputAnswer answer_;
};

// Shows InputDialog with the prompt (and a starting value) and returns how it was left.
InputAnswer AskInput(const QString& prompt, const QString& startValue = {});
// True when a text reads as Cancel: its number is that of CancelledInput.
bool IsCancelledInput(const QString& answer);
