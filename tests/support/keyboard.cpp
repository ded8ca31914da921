/*
 * Turns key requests into synthetic key events, each sent to whichever program window holds focus
 * at that moment, so a window opened by an earlier key receives the later ones. Every public call
 * goes through one single-event sender.
 */
#include "support/keyboard.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtTest>

namespace {

void SendKey(bool press, Qt::Key key, Qt::KeyboardModifiers modifiers, bool repeat) {
    // With no window of the program in focus the key goes elsewhere.
    QWindow* window = QGuiApplication::focusWindow();
    if (!window)
        return;
    // Keys with no ASCII character carry empty text, so only the key code reaches the widget.
    const char ascii = QTest::keyToAscii(key);
    const QString text = ascii ? QString(QChar::fromLatin1(ascii)) : QString();
    QTest::simulateEvent(window, press, key, modifiers, text, repeat);
}

} // namespace

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    SendKey(true, key, modifiers, false);
}

void ReleaseKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    SendKey(false, key, modifiers, false);
}

void TypeKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    PressKey(key, modifiers);
    ReleaseKey(key, modifiers);
}

void RepeatKey(Qt::Key key, int repeats) {
    for (int i = 0; i < repeats; ++i) {
        SendKey(false, key, Qt::NoModifier, true);
        SendKey(true, key, Qt::NoModifier, true);
    }
}
