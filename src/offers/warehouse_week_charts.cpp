#include "offers/warehouse_week_charts.h"

#include "util/named_control.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QHorizontalBarSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

namespace {

const QColor kBarColor(47, 73, 179);

QChartView* NewChartView(const QString& name, const QString& title, QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(title);
    QFont titleFont = chart->titleFont();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.2);
    chart->setTitleFont(titleFont);
    chart->legend()->hide();
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = NamedControl<QChartView>(name, chart, parent);
    // The chart lays itself out right to left by hand; a mirrored view would mirror the text.
    view->setLayoutDirection(Qt::LeftToRight);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(420, 300);
    return view;
}

// A round step that divides 0..top into at most five parts.
qreal StepFor(qreal top) {
    for (qreal scale = 1;; scale *= 10) {
        for (const qreal multiple : {1.0, 2.0, 5.0}) {
            if (top <= 5 * multiple * scale)
                return multiple * scale;
        }
    }
}

// The counts from 0 to a round number above the highest bar, with room for its label.
void SetCountRange(QValueAxis& axis, qreal highest) {
    // A quantity that is no number (a hand-made NaN row) leaves the default range.
    const qreal top = std::isfinite(highest) ? std::max<qreal>(highest * 1.2, 4) : 4;
    const qreal step = StepFor(top);
    const qreal rounded = std::ceil(top / step) * step;
    axis.setRange(0, rounded);
    axis.setTickCount(static_cast<int>(rounded / step) + 1);
    axis.setLabelFormat(QStringLiteral("%.0f"));
    axis.setTruncateLabels(false);
}

// Replaces the chart's series and axes with one set of bars over the categories; the
// category axis may carry a title.
void ShowBars(QChart& chart, QAbstractBarSeries* series, const QStringList& categories,
              const QList<qreal>& values, bool horizontal, const QString& categoryTitle = {}) {
    for (QAbstractAxis* axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    chart.removeAllSeries();
    auto* set = new QBarSet(QString(), series);
    set->append(values);
    set->setColor(kBarColor);
    set->setLabelColor(Qt::black);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setBarWidth(0.7);
    chart.addSeries(series);

    auto* names = new QBarCategoryAxis;
    names->append(categories);
    names->setTruncateLabels(false);
    // Small enough for thirty days or ten names side by side: overlapping labels are left out.
    QFont labelFont = names->labelsFont();
    labelFont.setPointSizeF(8);
    names->setLabelsFont(labelFont);
    names->setTitleText(categoryTitle);
    auto* counts = new QValueAxis;
    SetCountRange(*counts, values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end()));
    if (horizontal) {
        counts->setReverse(true); // the bars grow leftwards from the names on the right
        chart.addAxis(names, Qt::AlignRight);
        chart.addAxis(counts, Qt::AlignBottom);
    } else {
        chart.addAxis(names, Qt::AlignBottom);
        chart.addAxis(counts, Qt::AlignRight);
    }
    series->attachAxis(names);
    series->attachAxis(counts);
}

} // namespace

WarehouseWeekCharts::WarehouseWeekCharts(QWidget* parent) : QWidget(parent) {
    daysView_ = NewChartView(
        QStringLiteral("OrdersPerDayChart"),
        QStringLiteral("سطور الطلبات في كل يوم من آخر %1 يوما").arg(kRecentDays), this);
    drugsView_ = NewChartView(
        QStringLiteral("TopDrugsChart"),
        QStringLiteral("الاصناف الاكثر طلبا (الكمية في آخر %1 يوما)").arg(kRecentDays), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ten names one above the other need the taller share.
    layout->addWidget(daysView_, 2);
    layout->addWidget(drugsView_, 3);
}

void WarehouseWeekCharts::showDays(const std::vector<DayOrders>& days) {
    QStringList labels;
    QList<qreal> counts;
    // Today at the left end, the oldest day at the right, where a line of text begins.
    // A day shows its number; the first day, the first of a month and a number met
    // before (the axis takes each label once) show the month too.
    for (auto day = days.rbegin(); day != days.rend(); ++day) {
        const QString number = QString::number(day->day.day());
        const bool withMonth =
            day == days.rend() - 1 || day->day.day() == 1 || labels.contains(number);
        labels.append(withMonth ? day->day.toString(QStringLiteral("d/M")) : number);
        counts.append(day->lines);
    }
    const QString span = days.empty() ? QString()
                                      : QStringLiteral("اليوم من %1 الى %2")
                                            .arg(days.front().day.toString(QStringLiteral("d/M")),
                                                 days.back().day.toString(QStringLiteral("d/M")));
    ShowBars(*daysView_->chart(), new QBarSeries, labels, counts, false, span);
}

void WarehouseWeekCharts::showTopDrugs(const std::vector<DrugOrders>& drugs) {
    QStringList names;
    QList<qreal> quantities;
    // Horizontal bars stack from the bottom up: the most ordered last, at the top.
    for (auto drug = drugs.rbegin(); drug != drugs.rend(); ++drug) {
        names.append(drug->drugname);
        quantities.append(drug->quantity);
    }
    ShowBars(*drugsView_->chart(), new QHorizontalBarSeries, names, quantities, true);
}
