/*
 * Shows a map of governorate captions beside a district list. Clicking a caption fills the list
 * with that governorate's districts from the reference table. Clicking a district, or pressing
 * Enter on it, stores both names in PickedMohafaza and PickedMarkaz and closes the dialog.
 * Captions grow while the mouse is over them. Each caption's rest and hover fonts are computed
 * once, shrunk until the caption fits its box, and kept in vectors parallel to the labels.
 * Geometry is given in twips and turned into pixels.
 */
#include "accounts/governorate_picker.h"

#include "accounts/governorate_table.h"
#include "util/clickable_label.h"
#include "util/named_control.h"
#include "util/twips.h"
#include "util/window_caption.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QListWidget>
#include <QPalette>
#include <QScreen>

// Shared with callers that read them after the dialog closes; only pick sets them, so they keep
// the previous pick when a dialog closes without one.
QString PickedMohafaza;
QString PickedMarkaz;

namespace {

// Caption point sizes at rest and under the mouse; fitting shrinks by 0.5 points and stops at 6,
// even if the caption still overflows.
constexpr qreal kLabelPoints = 12;
constexpr qreal kHoverPoints = 16;
constexpr qreal kSmallestPoints = 6;
constexpr qreal kPointStep = 0.5;
const QColor kPanelColor(255, 255, 192);

QRect TwipRect(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

// The map's face where it exists (Windows), else the application's Arabic font.
QFont MapFont(qreal points) {
    QFont font = QApplication::font();
    // The second family is the fallback when the first is not installed.
    font.setFamilies({QStringLiteral("Arabic Transparent"), QApplication::font().family()});
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

// True when the caption, centred in a box of that size, is drawn whole: as wide as
// its advance, and its ink within the box from top to bottom.
bool CaptionFits(const QFont& font, const QString& caption, const QSizeF& box) {
    const QFontMetricsF metrics(font);
    // Where a vertically centred line puts its baseline. For example, box height 24, line height
    // 20 and ascent 16 give 2 + 16 = 18; an ink top of -15 then lies at 3, inside the box.
    const qreal baseline = (box.height() - metrics.height()) / 2 + metrics.ascent();
    const QRectF ink = metrics.tightBoundingRect(caption);
    return metrics.horizontalAdvance(caption) <= box.width() && baseline + ink.top() >= 0 &&
           baseline + ink.bottom() <= box.height();
}

// The map's font at the given size, or smaller where the caption would not fit its box.
QFont FittingMapFont(const QString& caption, const QSizeF& box, qreal points) {
    QFont font = MapFont(points);
    // For example, starting at 16, a caption that fits only at 14.5 takes three steps; starting at
    // 12 takes at most twelve.
    while (font.pointSizeF() > kSmallestPoints && !CaptionFits(font, caption, box))
        font.setPointSizeF(font.pointSizeF() - kPointStep);
    return font;
}

QWidget* Panel(const QString& name, const QRect& geometry, QWidget* parent) {
    auto* panel = NamedControl<QWidget>(name, parent);
    panel->setGeometry(geometry);
    // Needed for the Window colour in the palette to be painted behind the panel.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, kPanelColor);
    panel->setPalette(palette);
    return panel;
}

} // namespace

GovernoratePicker::GovernoratePicker(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FFFMHFZ"));
    SetNoCaption(*this);
    setFixedSize(TwipRect(0, 0, 10050, 6450).size());

    QWidget* p2 = Panel(QStringLiteral("P2"), TwipRect(60, 75, 2640, 6255), this);
    districts_ = NamedControl<QListWidget>(QStringLiteral("List1"), p2);
    districts_->setGeometry(TwipRect(135, 120, 2355, 5970));
    districts_->setSortingEnabled(false); // districts in the order of the reference table
    districts_->setFont(MapFont(14.25));
    QPalette listPalette = districts_->palette();
    listPalette.setColor(QPalette::Base, QColor(128, 255, 128));
    listPalette.setColor(QPalette::Text, QColor(0, 64, 0));
    districts_->setPalette(listPalette);
    // The filter turns Enter on the list into a pick.
    districts_->installEventFilter(this);
    connect(districts_, &QListWidget::itemClicked, this, &GovernoratePicker::pick);

    map_ = Panel(QStringLiteral("P1"), TwipRect(2925, 75, 7185, 6255), this);
    // Tracking sends moves with no button pressed, so hovering over bare map clears the hover
    // font.
    map_->setMouseTracking(true);
    map_->installEventFilter(this);

    const std::vector<Governorate>& governorates = Governorates();
    for (int i = 0; i < int(governorates.size()); ++i) {
        const Governorate& governorate = governorates[i];
        auto* label = NamedControl<ClickableLabel>(QStringLiteral("CMCH_%1").arg(i),
                                                   governorate.caption, map_);
        label->setGeometry(TwipRect(governorate.left, governorate.top, 1245, 390));
        // The contents rectangle, not the label's geometry, is the box the caption is fitted to.
        const QSizeF box = label->contentsRect().size();
        restFonts_.push_back(FittingMapFont(governorate.caption, box, kLabelPoints));
        hoverFonts_.push_back(FittingMapFont(governorate.caption, box, kHoverPoints));
        label->setFont(restFonts_.back());
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, governorate.color);
        label->setPalette(palette);
        label->setMouseTracking(true);
        label->installEventFilter(this);
        // Captures the index, the same position as in labels_, restFonts_ and hoverFonts_.
        connect(label, &ClickableLabel::clicked, this, [this, i] { chooseGovernorate(i); });
        labels_.push_back(label);
    }

    // Centred on the primary screen's free area; with no screen, the dialog keeps its default
    // position.
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void GovernoratePicker::chooseGovernorate(int index) {
    const Governorate& governorate = Governorates().at(index);
    // Remembered for pick, since the list items hold only district names.
    listGovernorate_ = governorate.caption;
    districts_->clear();
    // The list is empty until a governorate is clicked, so no pick is possible before that.
    districts_->addItems(governorate.districts);
}

void GovernoratePicker::pick(const QListWidgetItem* item) {
    // Null when Enter is pressed with no current item; then nothing is picked.
    if (!item)
        return;
    PickedMohafaza = listGovernorate_;
    PickedMarkaz = item->text();
    accept();
}

void GovernoratePicker::setHoverLabel(const ClickableLabel* hovered) {
    // Skips repeated moves over the same label, so fonts are reset only when the hover target
    // changes.
    if (hovered == hovered_)
        return;
    hovered_ = hovered;
    for (std::size_t i = 0; i < labels_.size(); ++i)
        labels_[i]->setFont(labels_[i] == hovered ? hoverFonts_[i] : restFonts_[i]);
}

bool GovernoratePicker::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        if (watched == map_) {
            setHoverLabel(nullptr);
        } else if (auto* label = qobject_cast<ClickableLabel*>(watched)) {
            setHoverLabel(label);
            return true; // the map under the label must not take the move as its own
        }
    } else if (watched == districts_ && event->type() == QEvent::KeyPress) {
        // Enter on a district picks it, as a click does.
        const auto* key = static_cast<QKeyEvent*>(event);
        // Both the main Return key and the keypad Enter key pick.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            pick(districts_->currentItem());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
