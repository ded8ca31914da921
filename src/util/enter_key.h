#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs an action when Enter (Return or the keypad's Enter) is released on a widget
// whose keyboard focus also had the press. The release of an Enter pressed elsewhere
// (the key that opened the window this widget is in) does nothing, and neither do
// the repeats of a held key. Both press and release are kept from the widget and its
// window, so that nothing else acts on the key.
class EnterOnRelease : public QObject {
    Q_OBJECT
public:
    // The filter is installed on the widget and owned by it.
    EnterOnRelease(QWidget* widget, std::function<void()> action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> action_;
    bool pressedHere_ = false;
};
