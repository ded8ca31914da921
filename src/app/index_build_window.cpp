/*
 * Builds the missing indexes on a worker thread with a connection of its own, while a modal window
 * that cannot be closed shows the progress. The GUI thread runs a local event loop with a 50 ms
 * timer. Each tick reads the worker's atomic counter into the window and quits the loop once the
 * finished flag is set. Only the first error is kept and shown, and after a failure a static flag
 * makes every later call return at once until the program restarts.
 */
#include "app/index_build_window.h"

#include "data/gateway.h"
#include "util/dialogs.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <thread>

namespace {

const QString kBuilderConnection = QStringLiteral("rukna-indexes");

// A function-local static: once set after a failure, BuildIndexesWithProgress skips all building
// for the rest of the run.
bool& GaveUp() {
    static bool gaveUp = false;
    return gaveUp;
}

// Builds the indexes on a connection of its own (a connection belongs to the thread
// that opened it); the first failure, if any.
QString BuildOnOwnConnection(const ConnectionSettings& settings,
                             const std::vector<IndexDefinition>& missing,
                             std::atomic<int>& current) {
    QString failure;
    {
        // The inner scope destroys the builder Gateway before the function returns. An open error
        // returns early and builds nothing.
        Gateway builder(settings, kBuilderConnection);
        if (const auto error = OpenDatabaseConnection(settings, kBuilderConnection))
            return *error;
        for (const IndexDefinition& index : missing) {
            const auto error = CreateIndex(builder, index);
            // A failed index does not stop the loop: the remaining indexes are still tried, only
            // the first error is kept, and current advances for every index.
            if (error && failure.isEmpty())
                failure = *error;
            ++current;
        }
    }
    return failure;
}

} // namespace

IndexBuildWindow::IndexBuildWindow(int total, QWidget* parent)
    : QDialog(parent), text_(new QLabel(this)), total_(total) {
    setObjectName(QStringLiteral("IndexBuildWindow"));
    setWindowTitle(QStringLiteral("تحديث قاعدة البيانات"));
    setWindowModality(Qt::ApplicationModal);
    // No close button: the build runs to its end.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    text_->setObjectName(QStringLiteral("IndexBuildText"));
    text_->setTextFormat(Qt::PlainText);
    text_->setWordWrap(true);
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0); // busy: one index of a large table gives no steps of its own
    bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar);
    setMinimumWidth(460);
    showStep(0);
}

// The number shown is capped at the total. Example: with total 3, the final poll after all three
// are done passes 3 and still shows "3 of 3".
void IndexBuildWindow::showStep(int index) {
    text_->setText(
        QStringLiteral("يتم تجهيز قاعدة البيانات لهذا الاصدار: بناء فهارس البحث (%1 من %2).\n"
                       "يحدث هذا مرة واحدة فقط، وقد يستغرق بضع دقائق في قاعدة بيانات كبيرة. "
                       "لا تغلق البرنامج.")
            .arg(std::min(index + 1, total_))
            .arg(total_));
}

// Left empty so that Escape cannot close the window while the build runs.
void IndexBuildWindow::reject() {}

void IndexBuildWindow::closeEvent(QCloseEvent* event) {
    event->ignore();
}

void BuildIndexesWithProgress(Gateway& gateway, const std::vector<IndexDefinition>& missing) {
    if (GaveUp())
        return;
    // Shared with the worker thread. The worker writes failure before it sets finished, and the
    // GUI thread reads failure only after join.
    std::atomic<int> current = 0;
    std::atomic<bool> finished = false;
    QString failure;
    // The settings are copied into the lambda, so the worker never touches the GUI thread's
    // gateway.
    std::thread worker([&, settings = gateway.settings()] {
        failure = BuildOnOwnConnection(settings, missing, current);
        finished = true;
    });

    IndexBuildWindow window(static_cast<int>(missing.size()));
    window.show();
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        window.showStep(current);
        if (finished)
            loop.quit();
    });
    poll.start();
    // Blocks here but keeps processing events, so the window repaints and the timer keeps firing.
    loop.exec();
    // Joined only after finished was seen, so this returns once the worker's last statement ends.
    worker.join();
    window.hide();

    if (failure.isEmpty())
        return;
    GaveUp() = true;
    ShowMessage(QStringLiteral("تعذر بناء فهارس قاعدة البيانات، فسيعمل البرنامج بدونها وقد تكون "
                               "بعض الشاشات ابطأ. يستطيع مسؤول قاعدة البيانات بناءها مرة واحدة "
                               "بالامر rukna --upgrade-database") +
                    QStringLiteral("\n\n") + failure,
                MessageIcon::Exclamation);
}
