#pragma once

#include "surplus/surplus_store.h"

#include <QDialog>

class ExpiryLook;
class FlexGrid;
class QComboBox;
class QFrame;
class QPushButton;

// The surplus board of the member's governorate: postings, reservations and deletes.
class SurplusBoard : public QDialog {
    Q_OBJECT
public:
    explicit SurplusBoard(QWidget* parent = nullptr);

    // Headers, widths and the postings, afresh.
    void load();
    // Refills the grid from the server; it keeps what it showed when the query fails.
    void ShowPage();
    // The grid row the action panel works on.
    int selectedRow() const { return selectedRow_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* addPanelButton(const char* name, const QString& caption, const QColor& color);
    void placePanel();
    void hidePanelAndRefresh();
    SurplusPosting selectedPosting() const;

    void selectRow();
    void post();
    void reserve();
    void showReservations();
    void deleteOwn();
    void deleteAsAdministrator();

    QComboBox* orderChoice_;
    FlexGrid* postingsGrid_;
    ExpiryLook* expiryLook_;
    QFrame* actionPanel_;
    QPushButton* panelDrugButton_;
    int selectedRow_ = 0;
};
