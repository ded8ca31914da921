#pragma once

class QApplication;

// Right to left, an Arabic font that renders on the platform, and Qt's own
// dialog buttons in Arabic.
void ApplyArabicLook(QApplication& app);
