#pragma once

#include <QWidget>

// A window without a caption shows an empty title bar. Qt puts the application's
// name in a title bar whose title is empty, so the title is a single blank.
inline void SetNoCaption(QWidget& window) {
    window.setWindowTitle(QStringLiteral(" "));
}
