/*
 * Each function returns what Qt's add call returned after setting its objectName from the Latin-1
 * name, so callers can go on connecting or filling it.
 */
#include "util/named_menus.h"

#include <QMenu>
#include <QMenuBar>

namespace {
QMenu* Named(QMenu* menu, const char* name) {
    menu->setObjectName(QLatin1String(name));
    menu->menuAction()->setObjectName(QLatin1String(name));
    return menu;
}
} // namespace

QMenu* AddNamedMenu(QMenuBar& bar, const char* name, const QString& caption) {
    return Named(bar.addMenu(caption), name);
}

QMenu* AddNamedMenu(QMenu& parent, const char* name, const QString& caption) {
    return Named(parent.addMenu(caption), name);
}

QAction* AddNamedCommand(QMenu& menu, const char* name, const QString& caption) {
    QAction* action = menu.addAction(caption);
    action->setObjectName(QLatin1String(name));
    return action;
}
