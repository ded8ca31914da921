/*
 * Lets the warehouse upload its price list file from a given folder in blocks, one button per
 * block. load reads the file once into priceListLines_, whose slot n holds line n, and enables the
 * buttons of the blocks the file reaches. Each button calls uploadBlock with its number, which
 * sends that block's hundred lines and then disables the button. A frame asking the user to wait
 * covers the buttons during an upload, and the result label shows the last block's report.
 */
#include "offers/form_upload.h"

#include "offers/named_control.h"
#include "offers/price_list.h"
#include "offers/price_list_upload.h"

#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
// Built once with the capacity, for example 5000, which fills both %1 places.
const QString kLinesLeftOut =
    QStringLiteral("الملف اطول من %1 سطر: تم قراءة اول %1 سطر فقط وترك الباقي")
        .arg(kPriceListCapacity);
} // namespace

PriceListUploadDialog::PriceListUploadDialog(QWidget* parent, const QString& folder)
    : QDialog(parent), path_(QDir(folder).filePath(kPriceListFileName)) {
    setObjectName(QStringLiteral("FormUpload"));
    setWindowTitle(QStringLiteral("رفع ملف اكسيل الي  البرنامج"));
    setLayoutDirection(Qt::RightToLeft);
    resize(720, 420);

    auto* fileName = new QHBoxLayout;
    fileName->addWidget(
        NamedControl<QLabel>(QStringLiteral("Label2"), QStringLiteral("يجب ان يكون اسمه"), this));
    fileName->addWidget(
        NamedControl<QLabel>(QStringLiteral("Label3"), QStringLiteral("450.csv"), this));
    fileName->addWidget(
        NamedControl<QLabel>(QStringLiteral("Label4"), QStringLiteral("ونوعه"), this));
    fileName->addWidget(
        NamedControl<QLabel>(QStringLiteral("Label5"), QStringLiteral("csv format"), this));
    fileName->addStretch();

    // The buttons count from left to right, top row first, whatever the reading order.
    auto* buttons = new QWidget(this);
    buttons->setLayoutDirection(Qt::LeftToRight);
    auto* grid = new QGridLayout(buttons);
    for (int i = 1; i <= kPriceListBlockCount; ++i) {
        // The caption is the first line of the block: 1 for block 1, 101 for block 2, 4901 for
        // block 50.
        auto* button =
            NamedControl<QPushButton>(QStringLiteral("CCC_%1").arg(i),
                                      QString::number((i - 1) * kPriceListBlockSize + 1), buttons);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { uploadBlock(i); });
        // Ten buttons per grid row: button 23 lands in row 2, column 2, both counted from 0.
        grid->addWidget(button, (i - 1) / 10, (i - 1) % 10);
        blockButtons_[i - 1] = button;
    }

    working_ = NamedControl<QFrame>(QStringLiteral("PPPOrking"), this);
    working_->setFrameShape(QFrame::Box);
    working_->setAutoFillBackground(true);
    auto* notice = new QVBoxLayout(working_);
    auto* label7 = NamedControl<QLabel>(QStringLiteral("Label7"),
                                        QStringLiteral("Working please wait"), working_);
    label7->setAlignment(Qt::AlignCenter);
    notice->addWidget(label7);

    auto* blocks = new QStackedLayout;
    // StackAll keeps the buttons visible under the wait frame; uploadBlock raises the frame over
    // them while a block is sent.
    blocks->setStackingMode(QStackedLayout::StackAll);
    blocks->addWidget(working_);
    blocks->addWidget(buttons);
    working_->hide();

    result_ = NamedControl<QLabel>(QStringLiteral("LabelResult"), QString(), this);
    result_->setTextFormat(Qt::PlainText); // it may quote the file
    result_->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        NamedControl<QLabel>(QStringLiteral("Label1"),
                             QStringLiteral("يجب ان يكون ملف الاكسيل موجود علي سطح المكتب"), this));
    layout->addLayout(fileName);
    layout->addWidget(NamedControl<QLabel>(
        QStringLiteral("Label6"),
        QStringLiteral("يجب ان يكون     العمود الاول لاسم الصنف   الثاني للسعر    الثالث للخصم    "
                       "والرابع للكمية"),
        this));
    layout->addLayout(blocks);
    layout->addWidget(result_);

    load();
}

void PriceListUploadDialog::load() {
    priceListLines_.clear();
    const auto priceList = ReadPriceList(path_);
    const int enabled = priceList ? FilledBlockCount(priceList->lineSlots) : 0;
    if (priceList)
        priceListLines_ = priceList->lineSlots;
    linesLeftOut_ = priceList && priceList->linesLeftOut;
    for (int i = 1; i <= kPriceListBlockCount; ++i)
        blockButtons_[i - 1]->setEnabled(i <= enabled);
    result_->setText(linesLeftOut_ ? kLinesLeftOut : QString());
}

void PriceListUploadDialog::uploadBlock(int block) {
    // Each block goes at most once per opening: its button stays disabled afterwards.
    if (block < 1 || block > kPriceListBlockCount || !blockButtons_[block - 1]->isEnabled())
        return;
    const int first = (block - 1) * kPriceListBlockSize + 1;
    working_->show();
    working_->raise();
    // The upload is called directly from here, so the frame is painted at once instead of at the
    // next return to the event loop.
    repaint();
    // Slot 0 is empty, so mid from the block's first line takes exactly its lines: block 3 takes
    // slots 201 to 300.
    const BlockReport report =
        UploadPriceListBlock(priceListLines_.mid(first, kPriceListBlockSize));
    working_->hide();
    repaint();
    // The button is disabled whether or not the block was written.
    blockButtons_[block - 1]->setEnabled(false);
    result_->setText(BlockReportText(first, report) +
                     (linesLeftOut_ ? QStringLiteral("\n") + kLinesLeftOut : QString()));
}
