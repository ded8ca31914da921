#pragma once

#include <QLabel>

// A label used as a button: a mouse press and release on it, or Enter or Space
// while it has the keyboard focus, emits clicked().
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClickableLabel(const QString& text = {}, QWidget* parent = nullptr);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool pressed_ = false;
};

// A clickable label named and drawn as the program's buttons are.
ClickableLabel* MakeButtonLabel(const QString& objectName, const QString& caption, QWidget* parent);
