#pragma once

#include "data/schema.h"

#include <QDialog>

class QLabel;

// The window shown while the indexes that an older database lacks are built: it says
// what is happening and that it happens once. It cannot be closed halfway.
class IndexBuildWindow : public QDialog {
    Q_OBJECT
public:
    explicit IndexBuildWindow(int total, QWidget* parent = nullptr);
    // Shows which index (counted from 0) is being built.
    void showStep(int index);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* text_;
    int total_;
};

// The program's index builder: builds the missing indexes on a connection of its own,
// off the GUI thread, while IndexBuildWindow keeps the program painting. When an
// index cannot be built (a login without the right to), the program goes on without
// it, says so once, and tries no more until it is started again.
void BuildIndexesWithProgress(Gateway& gateway, const std::vector<IndexDefinition>& missing);
