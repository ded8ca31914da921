#pragma once

#include "offers/warehouse_week.h"

#include <QWidget>

class QChart;
class QChartView;

// A warehouse's recent orders in two charts: the order lines of each of the last days,
// and the drugs ordered most. Drawn for a right-to-left reader: the days run from the
// right (oldest) to the left (today), the drug names stand on the right.
class WarehouseWeekCharts : public QWidget {
    Q_OBJECT
public:
    explicit WarehouseWeekCharts(QWidget* parent = nullptr);

    void showDays(const std::vector<DayOrders>& days);
    void showTopDrugs(const std::vector<DrugOrders>& drugs);

private:
    QChartView* daysView_;
    QChartView* drugsView_;
};
