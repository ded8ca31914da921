#pragma once

#include "purchasing/shortage_list.h"
#include "util/shell.h"

#include <QDialog>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The pharmacy's shortage list: pasted or loaded from the desktop, each line matched
// with the best offer of its governorate that has the stock, and the ticked lines
// ordered in one go, each as a single order; the refused ones say why.
class ShortageListWindow : public QDialog {
    Q_OBJECT
public:
    explicit ShortageListWindow(QWidget* parent = nullptr, const QString& folder = DesktopFolder());

    // Matches the lines of the list box and shows them, found ones ticked.
    void matchList();
    // Loads the list from the desktop file into the list box and matches it.
    void loadList();
    // Orders every ticked line that found an offer.
    void orderTicked();

private:
    void buildControls();
    void showMatches();
    void showSummary();
    void setStatus(int row, const QString& text, const QColor& color);

    QString path_;
    std::vector<ShortageMatch> matches_;
    QPlainTextEdit* listBox_;
    QPushButton* loadButton_;
    QPushButton* matchButton_;
    QTableWidget* grid_;
    QLabel* summary_;
    QProgressBar* progress_;
    QPushButton* orderButton_;
};
