#pragma once

#include "app/app_look.h"

#include <QApplication>
#include <QStandardPaths>
#include <QtTest>

// The main of a widget test: the application as the program sets it up, with the
// user's folders moved to a test location.
#define RUKNA_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char* argv[]) {                                                             \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        QApplication app(argc, argv);                                                              \
        QApplication::setApplicationName(QStringLiteral("RuknaTest"));                             \
        ApplyArabicLook(app);                                                                      \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
