#pragma once

#include <QLabel>
#include <QStringList>
#include <QtTest>

// Texts that a member may type and that must be shown as typed, never as a link or a
// heading.
inline QStringList MarkupTexts() {
    return {QStringLiteral("<a href=\"https://example.com/pay\">س</a>"),
            QStringLiteral("<h1>تم الدفع</h1>")};
}

// The label shows its text as plain text: every character of the markup is drawn.
inline void VerifyPlainLabel(const QLabel& label) {
    QCOMPARE(label.textFormat(), Qt::PlainText);
    QVERIFY2(label.sizeHint().width() >= label.fontMetrics().horizontalAdvance(label.text()),
             qPrintable(label.text()));
}
