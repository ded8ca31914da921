#pragma once

#include <QObject>

class QWidget;

// Start-up timing: once the window has painted for the first time, prints "shown" on
// the standard output and ends the program. The start-up benchmark starts a process
// with it and stops its clock at that line.
class StartupProbe final : public QObject {
public:
    explicit StartupProbe(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool painted_ = false;
};
