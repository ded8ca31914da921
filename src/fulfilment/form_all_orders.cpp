#include "fulfilment/form_all_orders.h"

#include "fulfilment/order_lines_grid.h"
#include "fulfilment/order_store.h"
#include "util/flex_grid.h"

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
    QMenu* excel = menuBar->addMenu(QStringLiteral("Ecsell"));
    excel->setObjectName(QStringLiteral("MnuExcell"));
    excel->menuAction()->setObjectName(QStringLiteral("MnuExcell"));
    QAction* save = excel->addAction(QStringLiteral("حفظ الي ملف"));
    save->setObjectName(QStringLiteral("MnuSaveToExcell"));
    connect(save, &QAction::triggered, this,
            [this] { SaveOrderLinesOnDesktop(*linesGrid_, QStringLiteral("AOX-")); });

    linesGrid_ = new FlexGrid(this);
    linesGrid_->setObjectName(QStringLiteral("XXX"));
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addWidget(linesGrid_);

    SetUpOrderLinesGrid(*linesGrid_, kCols, QStringLiteral("4300-1000-1000-2200-1700-1000-0"));
    ShowOrderLines(*linesGrid_, EveryOrderLine());
}
