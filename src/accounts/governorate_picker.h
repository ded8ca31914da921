#pragma once

#include <QDialog>
#include <QFont>
#include <QString>
#include <vector>

class ClickableLabel;
class QListWidget;
class QListWidgetItem;

// The result of the last completed pick, for the whole run of the program: written
// together by a click on a district, never cleared.
extern QString PickedMohafaza;
extern QString PickedMarkaz;

// The governorate and district picker: a map of the 27 governorates; a click on one
// lists its districts, a click on a district completes the pick and closes the window.
class GovernoratePicker : public QDialog {
    Q_OBJECT
public:
    explicit GovernoratePicker(QWidget* parent = nullptr);

    // Lists the districts of governorate i (a click on its label).
    void chooseGovernorate(int index);
    // The governorate whose districts the list shows; empty before the first choice.
    const QString& listGovernorate() const { return listGovernorate_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(const QListWidgetItem* item);
    // Every label at its normal size, then the one under the pointer (if any) larger.
    void setHoverLabel(const ClickableLabel* hovered);

    QWidget* map_;
    QListWidget* districts_;
    std::vector<ClickableLabel*> labels_;
    // Each label's font at rest and under the pointer, sized so that its caption fits.
    std::vector<QFont> restFonts_;
    std::vector<QFont> hoverFonts_;
    const ClickableLabel* hovered_ = nullptr; // the enlarged label, if any
    QString listGovernorate_;
};
