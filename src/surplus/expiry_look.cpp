/*
 * Adds expiry marks to the board's cells at paint time without touching the model. initStyleOption
 * asks background for the row's colour and shownText for the cell's text. Both judge against the
 * date last given to setToday.
 */
#include "surplus/expiry_look.h"

#include "surplus/expiry.h"

ExpiryLook::ExpiryLook(int expiryColumn, QObject* parent)
    : QStyledItemDelegate(parent), expiryColumn_(expiryColumn) {}

QString ExpiryLook::shownText(const QModelIndex& index) const {
    const QString text = index.data().toString();
    if (index.column() != expiryColumn_)
        return text;
    switch (ExpiryStateOf(text, today_)) {
    case ExpiryState::Expired:
        return text + QStringLiteral(" منتهي");
    case ExpiryState::Soon:
        return text + QStringLiteral(" قريب");
    case ExpiryState::Unknown:
    case ExpiryState::Later:
        break;
    }
    return text;
}

QBrush ExpiryLook::background(const QModelIndex& index) const {
    // Every cell reads its row's expiry cell, so the whole row takes the colour, not just the
    // expiry column.
    switch (ExpiryStateOf(index.siblingAtColumn(expiryColumn_).data().toString(), today_)) {
    case ExpiryState::Expired:
        return QColor(255, 212, 212);
    case ExpiryState::Soon:
        return QColor(255, 236, 168);
    case ExpiryState::Unknown:
    case ExpiryState::Later:
        break;
    }
    return {};
}

void ExpiryLook::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QBrush brush = background(index);
    // Only a set brush replaces the base background, so Unknown and Later rows keep the view's own
    // background.
    if (brush.style() != Qt::NoBrush)
        option->backgroundBrush = brush;
    option->text = shownText(index);
}
