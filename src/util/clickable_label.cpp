/*
 * A QLabel made to act as a button: it has a pointing cursor, takes the keyboard focus, and shows
 * its text centred as plain text. A mouse press records whether the left button went down. The
 * release emits clicked() only after such a press, inside the label, while the label is enabled.
 * Enter, Return or Space emit it at once. MakeButtonLabel builds one through NamedControl and
 * gives it the program's button style.
 */
#include "util/clickable_label.h"

#include "util/named_control.h"

#include <QKeyEvent>
#include <QMouseEvent>

ClickableLabel::ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets both Tab and a click give the label focus, which keyPressEvent needs in
    // order to receive Enter or Space.
    setFocusPolicy(Qt::StrongFocus);
    setAlignment(Qt::AlignCenter);
    setTextFormat(Qt::PlainText); // some show what members typed
}

ClickableLabel* MakeButtonLabel(const QString& objectName, const QString& caption,
                                QWidget* parent) {
    auto* label = NamedControl<ClickableLabel>(objectName, caption, parent);
    label->setStyleSheet(QStringLiteral(
        "QLabel { color: #0b5a66; font-weight: bold; padding: 4px 10px; border: 1px solid #8fb3b8;"
        " border-radius: 4px; background: #e8f1f2; } QLabel:hover { background: #cfe3e6; }"
        " QLabel:disabled { color: #8a8a8a; }"));
    return label;
}

void ClickableLabel::mousePressEvent(QMouseEvent* event) {
    // A press of any other button clears the flag, so a right press followed by a left release
    // emits nothing.
    pressed_ = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

void ClickableLabel::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QLabel::mouseReleaseEvent(event);
    if (click && isEnabled())
        emit clicked();
}

void ClickableLabel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        // The key is consumed here and never reaches QLabel.
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}
