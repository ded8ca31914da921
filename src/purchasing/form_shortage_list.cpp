/*
 * Lets the pharmacy paste or load a shortage list, match each line to an offer, and order the
 * ticked lines one after another. The list box text goes through ParseShortageText and
 * MatchShortageList into matches_, and showMatches writes one grid row per match in the same
 * order. Because of that order, every row number is also an index into matches_. showSummary
 * recounts from the grid's tick states, and orderTicked walks the ticked rows, places each through
 * OrderShortageLine and rewrites that row's status and colour. Only rows in the Offered state can
 * be ticked, by mouse or through TickKeys. Each tick change refreshes the summary and the order
 * button.
 */
#include "purchasing/form_shortage_list.h"

#include "data/gateway.h"
#include "session/current_account.h"
#include "util/clock.h"
#include "util/dialogs.h"
#include "util/named_control.h"
#include "util/number_text.h"
#include "util/text_files.h"
#include "util/wait_cursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The state stands next to the line, where a line without an offer says why.
enum Column {
    // This column also carries the tick box of an offered line.
    kWanted,
    kQuantity,
    // Filled from StateText when matched; setStatus overwrites it with the order result.
    kStatus,
    kOfferName,
    kWarehouse,
    kPrice,
    kDiscount,
    kNetPrice,
    kSaving,
    // Sizes both the grid's columns and the per-row cell array in showMatches.
    kColumnCount
};

const QColor kRefusedColor(190, 0, 0);
const QColor kPlacedColor(0, 110, 40);
// Set when the grid is filled, for rows that found no offer.
const QColor kUnmatchedColor(110, 110, 110);

// Every money cell and summary amount passes through here, so all of them share one rounding to
// two places.
QString Money(double value) {
    return NumberText(RoundHalfEven(value, 2));
}

QString StateText(ShortageState state) {
    switch (state) {
    case ShortageState::Offered:
        return QStringLiteral("متاح");
    case ShortageState::ShortStock:
        return QStringLiteral("الرصيد لا يكفي الكمية");
    case ShortageState::NoOffer:
        return QStringLiteral("لا يوجد عرض");
    case ShortageState::TooGeneral:
        return QStringLiteral("اسم عام، اكتبه كاملا");
    case ShortageState::BadQuantity:
        return QStringLiteral("كمية غير صالحة");
    }
    // Reached only for a value outside the listed states, which gives an empty status.
    return {};
}

// Why an order of a line was refused.
QString RefusalText(OrderOutcome outcome) {
    switch (outcome) {
    case OrderOutcome::ShortStock:
        return kShortStockMessage;
    case OrderOutcome::TermsChanged:
        return QStringLiteral("غير المخزن السعر او الخصم بعد البحث، ابحث مرة اخرى");
    case OrderOutcome::TooLong:
        return QStringLiteral("بيانات العرض اطول من المسموح به");
    case OrderOutcome::Failed:
        return QStringLiteral("تعذر الاتصال بقاعدة البيانات");
    case OrderOutcome::Placed:
        break;
    }
    // Placed has no refusal and gives an empty string; orderTicked asks only for refused outcomes.
    return {};
}

// Space and Enter on the grid tick or untick the current line.
class TickKeys : public QObject {
public:
    using QObject::QObject;
    // Other events pass on (false), while a handled key returns true, so the grid does not also
    // act on it. That key is eaten even on a row that cannot be ticked.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The cast holds because buildControls installs this filter on the QTableWidget only.
        auto* grid = static_cast<QTableWidget*>(watched);
        QTableWidgetItem* item = grid->item(grid->currentRow(), kWanted);
        if (item && (item->flags() & Qt::ItemIsUserCheckable))
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        return true;
    }
};

} // namespace

ShortageListWindow::ShortageListWindow(QWidget* parent, const QString& folder)
    : QDialog(parent), path_(QDir(folder).filePath(kShortageListFileName)) {
    setObjectName(QStringLiteral("FormShortageList"));
    setWindowTitle(QStringLiteral("قائمة النواقص"));
    if (parent)
        setWindowIcon(parent->windowIcon());
    resize(1200, 680);
    buildControls();
    // Focus starts in the list box, so a list can be pasted at once.
    listBox_->setFocus();
}

void ShortageListWindow::buildControls() {
    auto* hint = NamedControl<QLabel>(
        QStringLiteral("LabelShortageHint"),
        QStringLiteral("الصق قائمة النواقص: صنف في كل سطر، وبعده الكمية بعد فاصلة او Tab او "
                       "\" x \" (قطعة واحدة ان لم تذكر)، او حمل الملف %1 من سطح المكتب")
            .arg(kShortageListFileName),
        this);
    hint->setWordWrap(true);
    listBox_ = NamedControl<QPlainTextEdit>(QStringLiteral("TextShortageList"), this);
    // Tab moves on, so that the keyboard reaches the buttons; pasted tabs stay separators.
    listBox_->setTabChangesFocus(true);
    listBox_->setMaximumHeight(170);
    loadButton_ = NamedControl<QPushButton>(
        QStringLiteral("CMDLoadList"), QStringLiteral("تحميل %1").arg(kShortageListFileName), this);
    connect(loadButton_, &QPushButton::clicked, this, &ShortageListWindow::loadList);
    matchButton_ = NamedControl<QPushButton>(QStringLiteral("CMDMatchList"),
                                             QStringLiteral("ابحث عن افضل العروض"), this);
    connect(matchButton_, &QPushButton::clicked, this, &ShortageListWindow::matchList);

    grid_ = NamedControl<QTableWidget>(QStringLiteral("XXXShortage"), 0, kColumnCount, this);
    grid_->setHorizontalHeaderLabels(
        {QStringLiteral("الصنف المطلوب"), QStringLiteral("الكمية"), QStringLiteral("الحالة"),
         QStringLiteral("العرض"), QStringLiteral("المخزن"), QStringLiteral("السعر"),
         QStringLiteral("الخصم"), QStringLiteral("بعد الخصم"), QStringLiteral("التوفير")});
    // Cells can't be edited; ticking still works through the checkable flag that showMatches adds.
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid instead of moving between its cells, which matches the tab order set at
    // the end.
    grid_->setTabKeyNavigation(false);
    grid_->horizontalHeader()->setMinimumSectionSize(48);
    grid_->verticalHeader()->setDefaultSectionSize(24);
    // The filter is parented to the grid and is destroyed with it.
    grid_->installEventFilter(new TickKeys(grid_));
    // Only tick changes recompute; showMatches and orderTicked block these signals while they
    // write and then call showSummary once themselves.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->column() == kWanted)
            showSummary();
    });

    summary_ = NamedControl<QLabel>(QStringLiteral("LLLShortageSummary"), this);
    summary_->setTextFormat(Qt::PlainText);
    summary_->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #0b5a66; }"));
    progress_ = NamedControl<QProgressBar>(QStringLiteral("ProgressShortage"), this);
    progress_->hide();
    orderButton_ = NamedControl<QPushButton>(QStringLiteral("CMDOrderTicked"),
                                             QStringLiteral("اطلب الاصناف المحددة"), this);
    // Stays disabled until showSummary counts a ticked line.
    orderButton_->setEnabled(false);
    connect(orderButton_, &QPushButton::clicked, this, &ShortageListWindow::orderTicked);

    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(loadButton_);
    listButtons->addWidget(matchButton_);
    listButtons->addStretch(1);
    auto* list = new QHBoxLayout;
    list->addWidget(listBox_, 1);
    list->addLayout(listButtons);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(summary_, 1);
    bottom->addWidget(progress_);
    bottom->addWidget(orderButton_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addLayout(list);
    layout->addWidget(grid_, 1);
    layout->addLayout(bottom);

    setTabOrder(listBox_, matchButton_);
    setTabOrder(matchButton_, loadButton_);
    setTabOrder(loadButton_, grid_);
    setTabOrder(grid_, orderButton_);
}

void ShortageListWindow::loadList() {
    // A missing file only warns; the list box and the grid are left as they were.
    if (!FileExists(path_)) {
        ShowMessage(QStringLiteral("لا يوجد الملف %1 على سطح المكتب").arg(kShortageListFileName),
                    MessageIcon::Exclamation);
        return;
    }
    // At most kShortageListCapacity lines are read, and first.more tells whether the file held
    // more.
    const FirstLines first = ReadFirstLines(path_, kShortageListCapacity);
    listBox_->setPlainText(first.lines.join(QLatin1Char('\n')));
    if (first.more)
        ShowMessage(
            QStringLiteral("القائمة اطول من %1 سطر، وقرئ اولها فقط").arg(kShortageListCapacity));
    matchList();
}

void ShortageListWindow::matchList() {
    const ShortageList list = ParseShortageText(listBox_->toPlainText());
    // The parser flags lines beyond its capacity; only the first ones are matched.
    if (list.linesLeftOut)
        ShowMessage(
            QStringLiteral("القائمة اطول من %1 سطر، وطوبق اولها فقط").arg(kShortageListCapacity));
    std::optional<std::vector<ShortageMatch>> matches;
    {
        const WaitCursor wait;
        // On a failed connection the method returns before matches_ changes, so the grid keeps its
        // old rows.
        if (!OpenConnection())
            return;
        matches = MatchShortageList(DbConnection(), ActingAccount(), list.lines);
    }
    // A failed match (nullopt) empties matches_, which clears the grid.
    matches_ = matches.value_or(std::vector<ShortageMatch>{});
    showMatches();
}

void ShortageListWindow::showMatches() {
    // While this blocker lives, writing cells and ticks fires no itemChanged, so the summary is
    // computed once at the end.
    const QSignalBlocker quiet(grid_);
    // Going to zero rows first discards every old item and tick before the new rows are created.
    grid_->setRowCount(0);
    grid_->setRowCount(static_cast<int>(matches_.size()));
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const ShortageMatch& match = matches_[static_cast<std::size_t>(row)];
        const bool offered = match.state == ShortageState::Offered;
        // The quantity cell is empty when the line gave none; the net price and saving cells are
        // empty for lines without an offer.
        const QString cells[kColumnCount] = {
            match.line.name,
            match.line.quantity ? NumberText(*match.line.quantity) : QString(),
            StateText(match.state),
            match.offer.drugname,
            match.offer.storename,
            match.offer.price,
            match.offer.diskout,
            offered ? Money(PriceAfterDiscount(match.offer)) : QString(),
            offered ? Money(LineSaving(match)) : QString()};
        for (int col = 0; col < kColumnCount; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (!offered)
                item->setForeground(kUnmatchedColor);
            grid_->setItem(row, col, item);
        }
        // Only offered lines get a tick box, and it starts ticked; other rows can't be ticked by
        // mouse or by keys.
        if (offered) {
            QTableWidgetItem* wanted = grid_->item(row, kWanted);
            wanted->setFlags(wanted->flags() | Qt::ItemIsUserCheckable);
            wanted->setCheckState(Qt::Checked);
        }
    }
    grid_->resizeColumnsToContents();
    if (grid_->rowCount() > 0) {
        // The first row becomes current, so Space or Enter ticks it straight away.
        grid_->setCurrentCell(0, kWanted);
        grid_->setFocus();
    }
    showSummary();
}

void ShortageListWindow::showSummary() {
    int offered = 0;
    int ticked = 0;
    double value = 0;
    double saving = 0;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        const ShortageMatch& match = matches_[static_cast<std::size_t>(row)];
        if (match.state != ShortageState::Offered)
            continue;
        ++offered;
        // Every row has this item because showMatches set every cell of every row.
        if (grid_->item(row, kWanted)->checkState() != Qt::Checked)
            continue;
        ++ticked;
        // For example, a net price of 12.5 with a quantity of 4 adds 50; a line without a quantity
        // adds nothing to the value.
        value += PriceAfterDiscount(match.offer) * match.line.quantity.value_or(0);
        saving += LineSaving(match);
    }
    summary_->setText(QStringLiteral("وجد عرض لـ %1 من %2 صنف. المحدد %3 صنف بقيمة %4 والتوفير %5")
                          .arg(offered)
                          .arg(matches_.size())
                          .arg(ticked)
                          .arg(Money(value), Money(saving)));
    orderButton_->setEnabled(ticked > 0);
}

// Rewrites the status text and recolours the whole row, as the order loop needs for each handled
// line.
void ShortageListWindow::setStatus(int row, const QString& text, const QColor& color) {
    QTableWidgetItem* status = grid_->item(row, kStatus);
    status->setText(text);
    for (int col = 0; col < kColumnCount; ++col)
        grid_->item(row, col)->setForeground(color);
}

void ShortageListWindow::orderTicked() {
    // OrdersClosedAt is true when the hour is past 22, that is from 23:00 on.
    if (OrdersClosedAt(Now())) {
        ShowMessage(kOrdersClosedMessage, MessageIcon::Critical);
        return;
    }
    // The ticked rows are collected first, because ordering unticks the rows that get placed.
    std::vector<int> rows;
    for (int row = 0; row < grid_->rowCount(); ++row) {
        if (grid_->item(row, kWanted)->checkState() == Qt::Checked)
            rows.push_back(row);
    }
    // Nothing ticked, a No answer or a failed connection all end without placing any order.
    if (rows.empty() ||
        !AskYesNo(QStringLiteral("هل تود طلب %1 صنف من القائمة").arg(rows.size())) ||
        !OpenConnection())
        return;

    const WaitCursor wait;
    progress_->setRange(0, static_cast<int>(rows.size()));
    progress_->setValue(0);
    progress_->show();
    QStringList refused;
    int placed = 0;
    {
        // Unticking placed rows must not refresh the summary for each row; showSummary runs once
        // after the loop.
        const QSignalBlocker quiet(grid_);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const int row = rows[i];
            const ShortageMatch& match = matches_[static_cast<std::size_t>(row)];
            // Now() is read for each line, so every order carries its own time.
            const OrderOutcome outcome =
                OrderShortageLine(DbConnection(), ActingAccount(), match, Now());
            if (outcome == OrderOutcome::Placed) {
                ++placed;
                // An ordered line cannot be ordered twice.
                QTableWidgetItem* wanted = grid_->item(row, kWanted);
                wanted->setCheckState(Qt::Unchecked);
                wanted->setFlags(wanted->flags() & ~Qt::ItemIsUserCheckable);
                setStatus(row, QStringLiteral("تم الطلب"), kPlacedColor);
            } else {
                const QString reason = RefusalText(outcome);
                refused.append(match.line.name + QStringLiteral(": ") + reason);
                setStatus(row, QStringLiteral("لم يطلب: ") + reason, kRefusedColor);
            }
            // Counts the rows handled so far, i + 1 of rows.size().
            progress_->setValue(static_cast<int>(i + 1));
            // The window repaints between orders; the keyboard and mouse wait.
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            // A lost connection would fail every further line: the gateway said so once.
            if (outcome == OrderOutcome::Failed)
                break;
        }
    }
    // After a Failed break, the rows not yet reached stay ticked. For example, with 5 ticked, 2
    // placed and the third failing, the report reads 2 of 5 and lists one refusal.
    progress_->hide();
    showSummary();
    QString report = QStringLiteral("تم طلب %1 من %2 صنف").arg(placed).arg(rows.size());
    if (!refused.isEmpty())
        report += QStringLiteral("\nلم يطلب:\n") + refused.join(QLatin1Char('\n'));
    // The warning icon appears whenever any line was refused.
    ShowMessage(report, refused.isEmpty() ? MessageIcon::Information : MessageIcon::Exclamation);
}
