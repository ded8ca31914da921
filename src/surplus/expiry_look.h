#pragma once

#include <QDate>
#include <QStyledItemDelegate>

// Draws the surplus board's rows by their expiry: a passed month on light red and a
// near one on amber, the expiry cell adding a word, so that the mark does not rest on
// colour alone.
class ExpiryLook : public QStyledItemDelegate {
    Q_OBJECT
public:
    ExpiryLook(int expiryColumn, QObject* parent);

    void setToday(const QDate& today) { today_ = today; }
    // What a cell shows: its text, the expiry cell's with its mark.
    QString shownText(const QModelIndex& index) const;
    // A cell's background, its row's expiry's; no brush for a month still far.
    QBrush background(const QModelIndex& index) const;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int expiryColumn_;
    QDate today_;
};
