#include "catalogue/drug_picker.h"

#include "catalogue/drug_catalogue.h"
#include "catalogue/wildcard_match.h"
#include "util/enter_key.h"
#include "util/named_control.h"
#include "util/search_folding.h"
#include "util/shell.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

qint16 PickedDrugIndex = 0;

QStringList MatchingDrugNames(const QString& searchText) {
    QStringList names;
    const auto pattern =
        WildcardPattern::compile(QString(QLatin1Char('*') + searchText + QLatin1Char('*')),
                                 WildcardPattern::LetterFolding::Search);
    if (!pattern)
        return names;
    for (int slot = 1; slot <= kCatalogueCapacity; ++slot) {
        const QString& name = DrugCatalogue[slot].Name;
        if (pattern->matches(FoldForSearch(name)))
            names.append(name);
    }
    return names;
}

DrugPicker::DrugPicker(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FFFDS"));
    setWindowTitle(QStringLiteral("SELECT DRUG"));
    resize(420, 480);

    searchCaption_ = NamedControl<QLabel>(QStringLiteral("Label1"), QStringLiteral("بحث"), this);
    textSearch_ = NamedControl<QLineEdit>(QStringLiteral("TextSearch"), this);
    textSearch_->installEventFilter(this);
    names_ = NamedControl<QListWidget>(QStringLiteral("List1"), this);
    names_->setUniformItemSizes(true);
    names_->setSelectionMode(QAbstractItemView::SingleSelection);
    // The pick happens when Enter is released; the press must not reach the window.
    new EnterOnRelease(names_, [this] { pickSelected(); });

    auto* search = new QHBoxLayout;
    search->addWidget(searchCaption_);
    search->addWidget(textSearch_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(names_, 1);

    connect(textSearch_, &QLineEdit::textChanged, this, &DrugPicker::refill);
    textSearch_->setFocus();
    SelectArabicKeyboard();
}

void DrugPicker::refill() {
    names_->clear();
    names_->addItems(MatchingDrugNames(textSearch_->text()));
}

// Only a name the user selected is picked: Enter on a list without a selection
// would otherwise look up the empty text and hand back an empty catalogue slot.
void DrugPicker::pickSelected() {
    QListWidgetItem* item = names_->currentItem();
    if (!item || !item->isSelected())
        return;
    PickedDrugIndex = static_cast<qint16>(FindDrugIndex(item->text()));
    accept();
}

bool DrugPicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched == textSearch_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down && !textSearch_->text().isEmpty()) {
        // The list takes the focus with nothing selected; the next arrow selects.
        names_->setFocus();
        names_->setCurrentItem(nullptr);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
