#pragma once

#include "util/shell.h"

#include <QDialog>
#include <QStringList>
#include <array>

class QLabel;
class QPushButton;
class QFrame;

// Uploads the warehouse's price list "450.csv" from a folder (the desktop unless a
// caller names another) in blocks of 100 lines, one button per block.
class PriceListUploadDialog : public QDialog {
    Q_OBJECT
public:
    explicit PriceListUploadDialog(QWidget* parent = nullptr,
                                   const QString& folder = DesktopFolder());

    // Reads the file and sets the buttons: a block button is enabled when the file
    // reaches its lines (the first always, unless the file is missing). The result line
    // says when the file goes on beyond the lines that can be uploaded.
    void load();
    // Sends block i (1 to 50) and disables its button.
    void uploadBlock(int block);

private:
    QString path_;
    QStringList priceListLines_;
    bool linesLeftOut_ = false; // the file goes on after its last usable line
    std::array<QPushButton*, 50> blockButtons_{};
    QFrame* working_;
    QLabel* result_;
};
