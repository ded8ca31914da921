#pragma once

#include "data/gateway.h"
#include "support/database_fixture.h"

#include <QLineEdit>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

// Hostile texts typed into every box, and a picture of the four shared tables taken
// before and after each action, so that a test states the one change it expects.
namespace hostile {

struct HostileText {
    const char* name;
    QString text;
};

// Quotes, SQL, wildcards, control characters, bidi marks, mixed scripts, numbers
// beyond what the columns hold, and texts longer than any column.
inline const std::vector<HostileText>& Texts() {
    static const std::vector<HostileText> texts = [] {
        std::vector<HostileText> list{
            {"quote", QStringLiteral("O'Neil syrup")},
            {"sql fragment", QStringLiteral("'; DROP TABLE duzozedoopera;--")},
            {"sql in double quotes", QStringLiteral("x\" OR \"1\"=\"1")},
            {"placeholders", QStringLiteral("? :name $1 %s")},
            {"like wildcards", QStringLiteral("%_[]*?#")},
            {"backslashes", QStringLiteral("C:\\temp\\'\\")},
            {"nul inside", QStringLiteral("Pana") + QChar(0) + QStringLiteral("dol 500")},
            {"tab and line breaks", QStringLiteral("a\tb\nc\r\nd")},
            {"blanks only", QStringLiteral("       ")},
            {"bidi marks", QStringLiteral("\u200F\u202Eدواء\u202C\u200E abc")},
            {"emoji", QStringLiteral("💊 كبسولة 😀")},
            {"latin and arabic", QStringLiteral("Panadol بانادول 500 مجم")},
            {"cancel number", QStringLiteral("16711935")},
            {"beyond single precision", QStringLiteral("1") + QString(39, QLatin1Char('0'))},
            {"beyond double", QString(400, QLatin1Char('9'))},
            {"negative", QStringLiteral("-5")},
            {"number then sql", QStringLiteral("12.5'; DELETE FROM duzozedobuy;--")},
            {"ten thousand characters", QString(10000, QChar(u'ب'))},
        };
        // An emoji whose halves fall on either side of a 20 or 30 character limit.
        list.push_back(
            {"emoji across a limit", QString(19, QLatin1Char('a')) + QStringLiteral("💊") +
                                         QString(8, QLatin1Char('b')) + QStringLiteral("💊")});
        return list;
    }();
    return texts;
}

// A text as a failure message shows it: control characters and marks spelled out,
// long texts cut.
inline QString Visible(const QString& text) {
    QString shown;
    for (const QChar c : text.left(60)) {
        if (c.unicode() < 0x20 || (c.unicode() >= 0x200E && c.unicode() <= 0x202E) ||
            c.isSurrogate())
            shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        else
            shown += c;
    }
    if (text.size() > 60)
        shown += QStringLiteral("…(%1)").arg(text.size());
    return shown;
}

// One row of a shared table: its table and every column, as text.
struct Row {
    QString table;
    std::map<QString, QString> cells;

    QString key() const {
        QString text = table;
        for (const auto& [column, value] : cells)
            text += QChar(0x1F) + column + QLatin1Char('=') + value;
        return text;
    }
    QString shown() const {
        QStringList parts;
        for (const auto& [column, value] : cells)
            parts << column + QLatin1Char('=') + Visible(value);
        return table + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
};

// A cell as text, the same on every driver: NULL as "<null>", numbers as numbers (a
// driver may hand a number column over as text, "1.6711935e+07").
inline QString CellText(const QVariant& value, int columnType) {
    if (!value.isValid() || value.isNull())
        return QStringLiteral("<null>");
    switch (columnType) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

// The text of a number as CellText writes it.
inline QString NumberCell(double value) {
    return QString::number(value, 'g', 15);
}

inline const QStringList& TableNames() {
    static const QStringList names{QStringLiteral("duzozedomydata"),
                                   QStringLiteral("duzozedoopera"), QStringLiteral("duzozedobuy"),
                                   QStringLiteral("duzozedorawakid")};
    return names;
}

// Every row of the four tables, all columns, as the test's own connection reads them
// (the superuser's on a server-enforced marketplace, where a member sees only its rows).
inline std::vector<Row> Snapshot(TestDatabase& db) {
    std::vector<Row> rows;
    for (const QString& table : TableNames()) {
        QSqlQuery query(db.database());
        if (!query.exec(QStringLiteral("SELECT * FROM %1").arg(table))) {
            rows.push_back({QStringLiteral("unreadable ") + table, {}});
            continue;
        }
        const QSqlRecord record = query.record();
        while (query.next()) {
            Row row{table, {}};
            for (int i = 0; i < record.count(); ++i)
                row.cells[record.fieldName(i).toLower()] =
                    CellText(query.value(i), record.field(i).metaType().id());
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

// What must have changed: rows that went, and rows that came, each given by the
// columns that matter (the others of a new row are free; an updated row is given as
// its old row going and its new row coming, every column named).
struct Expected {
    std::vector<std::function<bool(const Row&)>> removed;
    std::vector<std::function<bool(const Row&)>> added;
};

// A row of that table whose named cells hold these texts.
inline std::function<bool(const Row&)> Matching(const QString& table,
                                                std::map<QString, QString> cells) {
    return [table, cells](const Row& row) {
        if (row.table != table)
            return false;
        for (const auto& [column, value] : cells) {
            const auto found = row.cells.find(column);
            if (found == row.cells.end() || found->second != value)
                return false;
        }
        return true;
    };
}

// The rows of `from` not in `other` (as a multiset).
inline std::vector<Row> Without(const std::vector<Row>& from, const std::vector<Row>& other) {
    std::multiset<QString> remaining;
    for (const Row& row : other)
        remaining.insert(row.key());
    std::vector<Row> left;
    for (const Row& row : from) {
        const auto found = remaining.find(row.key());
        if (found != remaining.end())
            remaining.erase(found);
        else
            left.push_back(row);
    }
    return left;
}

// Why the rows do not pair one to one with the matchers, if they do not.
inline QString Unpaired(const char* what, const std::vector<Row>& rows,
                        const std::vector<std::function<bool(const Row&)>>& matchers) {
    std::vector<bool> used(rows.size(), false);
    for (std::size_t m = 0; m < matchers.size(); ++m) {
        bool paired = false;
        for (std::size_t r = 0; r < rows.size() && !paired; ++r) {
            if (!used[r] && matchers[m](rows[r])) {
                used[r] = true;
                paired = true;
            }
        }
        if (!paired) {
            QStringList actual;
            for (const Row& row : rows)
                actual << row.shown();
            return QStringLiteral("expected %1 row %2 is missing among: %3")
                .arg(QLatin1String(what))
                .arg(m)
                .arg(actual.join(QStringLiteral(" / ")));
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (!used[r])
            return QStringLiteral("unexpected %1 row: %2")
                .arg(QLatin1String(what), rows[r].shown());
    }
    return {};
}

// The difference of the two pictures against the expected change; empty when they agree.
inline QString Mismatch(const std::vector<Row>& before, const std::vector<Row>& after,
                        const Expected& expected) {
    const QString removed = Unpaired("removed", Without(before, after), expected.removed);
    if (!removed.isEmpty())
        return removed;
    return Unpaired("added", Without(after, before), expected.added);
}

// The row of the picture that the matcher finds, for building an updated copy.
inline Row Find(const std::vector<Row>& rows, const std::function<bool(const Row&)>& matcher) {
    for (const Row& row : rows) {
        if (matcher(row))
            return row;
    }
    return {};
}

// An update of one row: the old row goes, the same row with the new cells comes.
inline Expected Update(const std::vector<Row>& before, const QString& table,
                       std::map<QString, QString> key, const std::map<QString, QString>& changes) {
    const Row old = Find(before, Matching(table, key));
    Row updated = old;
    for (const auto& [column, value] : changes)
        updated.cells[column] = value;
    if (old.key() == updated.key())
        return {};
    return {{Matching(table, old.cells)}, {Matching(table, updated.cells)}};
}

// A text box of a window, by its name.
inline QLineEdit* Box(QWidget& window, const char* name) {
    auto* box = window.findChild<QLineEdit*>(QLatin1String(name));
    if (!box)
        qFatal("no box %s", name);
    return box;
}

inline QString CaseLabel(const char* name) {
    return QString::fromUtf8(name);
}
inline QString CaseLabel(const QString& name) {
    return name;
}

} // namespace hostile

// Fails the test with the case's name when the database changed otherwise than expected.
#define HOSTILE_EXPECT(db, caseName, before, expected)                                             \
    do {                                                                                           \
        const QString mismatch_ = hostile::Mismatch(before, hostile::Snapshot(db), expected);      \
        QVERIFY2(mismatch_.isEmpty(),                                                              \
                 qPrintable(hostile::CaseLabel(caseName) + QStringLiteral(": ") + mismatch_));     \
    } while (false)
