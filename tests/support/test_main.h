#pragma once

#include "session/app_look.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

// The main of a widget test: the application as the program sets it up, with the
// user's folders moved to a test location.
#define RUKNA_TEST_MAIN(TestClass)                                                                 \
    int main(int argc, char* argv[]) {                                                             \
        QStandardPaths::setTestModeEnabled(true);                                                  \
        QApplication app(argc, argv);                                                              \
        /* Each test program its own folders: programs running side by side share no files. */     \
        QApplication::setApplicationName(QStringLiteral("RuknaTest-") +                            \
                                         QFileInfo(QString::fromLocal8Bit(argv[0])).baseName());   \
        ApplyArabicLook(app);                                                                      \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
