/*
 * An event filter that runs an action when Enter is released, but only if the same widget saw the
 * press. A non-repeated Enter press sets pressedHere_, the release consumes it, and losing focus
 * or being hidden clears it. Every Enter event returns true, so the widget itself never handles
 * the key.
 */
#include "util/enter_key.h"

#include <QKeyEvent>
#include <QWidget>

namespace {
bool IsEnter(const QKeyEvent& key) {
    return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
}
} // namespace

EnterOnRelease::EnterOnRelease(QWidget* widget, std::function<void()> action)
    : QObject(widget), action_(std::move(action)) {
    widget->installEventFilter(this);
}

bool EnterOnRelease::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!IsEnter(*key))
            break;
        // Repeats are swallowed without changing the armed state.
        if (key->isAutoRepeat())
            return true;
        if (event->type() == QEvent::KeyPress) {
            pressedHere_ = true;
        } else if (pressedHere_) {
            // The flag is cleared before the action runs, so a second release, even one caused by
            // the action, cannot run it twice.
            pressedHere_ = false;
            action_();
        }
        return true;
    }
    // A press whose release goes to another widget arms nothing here.
    case QEvent::FocusOut:
    case QEvent::Hide:
        pressedHere_ = false;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
