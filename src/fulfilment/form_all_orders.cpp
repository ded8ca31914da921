/*
 * Builds the all-orders dialog. It has a menu whose one command saves the grid on the desktop
 * under the prefix AOX-, and a lines grid with one spare column. The grid is filled once from
 * EveryOrderLine when the dialog is made and never refreshed afterwards.
 */
#include "fulfilment/form_all_orders.h"

#include "fulfilment/order_lines_grid.h"
#include "fulfilment/order_store.h"
#include "util/flex_grid.h"
#include "util/named_control.h"
#include "util/named_menus.h"

#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>

namespace {
// The grid has one more column than the lines, left empty at its designed width.
constexpr int kCols = LineColumn::Count + 1;
} // namespace

AllOrdersList::AllOrdersList(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FormAllOrders"));
    setWindowTitle(QStringLiteral("كل الطلبيات"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(880, 600);

    auto* menuBar = new QMenuBar(this);
    QMenu* excel = AddNamedMenu(*menuBar, "MnuExcell", QStringLiteral("Ecsell"));
    QAction* save = AddNamedCommand(*excel, "MnuSaveToExcell", QStringLiteral("حفظ الي ملف"));
    connect(save, &QAction::triggered, this,
            [this] { SaveOrderLinesOnDesktop(*linesGrid_, QStringLiteral("AOX-")); });

    linesGrid_ = NamedControl<FlexGrid>(QStringLiteral("XXX"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(linesGrid_);

    SetUpOrderLinesGrid(*linesGrid_, kCols, QStringLiteral("4300-1000-1000-2200-1700-1000-0"));
    ShowOrderLines(*linesGrid_, EveryOrderLine());
}
