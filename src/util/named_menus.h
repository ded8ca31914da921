#pragma once

#include <QString>

class QAction;
class QMenu;
class QMenuBar;

// Menus and commands carry their objectName, the name by which the program and its tests
// find them; a menu's own action is named as the menu.
QMenu* AddNamedMenu(QMenuBar& bar, const char* name, const QString& caption);
QMenu* AddNamedMenu(QMenu& parent, const char* name, const QString& caption);
QAction* AddNamedCommand(QMenu& menu, const char* name, const QString& caption);
