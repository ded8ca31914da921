/*
 * As a child event filter of the window, it catches the first paint and queues the printing of the
 * marker line and an exit with code 0.
 */
#include "app/startup_probe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

StartupProbe::StartupProbe(QWidget& window) : QObject(&window) {
    window.installEventFilter(this);
}

bool StartupProbe::eventFilter(QObject* watched, QEvent* event) {
    // painted_ stops later paints, which can arrive before the queued exit runs, from scheduling
    // it again.
    if (event->type() == QEvent::Paint && !painted_) {
        painted_ = true;
        // Queued, so that the paint completes first.
        QTimer::singleShot(0, this, [] {
            std::fputs("shown\n", stdout);
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QObject::eventFilter(watched, event);
}
