/*
 * Shows the wait pointer from construction until destruction, but only when the running
 * application is a GUI application.
 */
#include "util/wait_cursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor() : shown_(qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    if (shown_)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor() {
    if (shown_)
        QGuiApplication::restoreOverrideCursor();
}
