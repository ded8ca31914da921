#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QLineEdit;
class QListWidget;

// The catalogue slot of the last name confirmed in the drug picker. The picker
// writes it and never clears it: a caller sets it to 0 before showing the picker.
extern qint16 PickedDrugIndex;

// The names of catalogue slots 1 to 5000, in slot order, that contain the search
// text read as a wildcard pattern, both folded for search (empty names included, so
// that the empty text lists every slot); none when the text is no valid pattern.
QStringList MatchingDrugNames(const QString& searchText);

// The drug picker: a fragment typed in the search box lists the matching catalogue
// names; Enter on a selected name in the list confirms it.
class DrugPicker : public QDialog {
    Q_OBJECT
public:
    explicit DrugPicker(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refill();
    void pickSelected();

    QLabel* searchCaption_;
    QLineEdit* textSearch_;
    QListWidget* names_;
};
