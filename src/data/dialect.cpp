#include "data/dialect.h"

#include "data/name_dictionary.h"
#include "util/search_folding.h"

#include <QRegularExpression>

QString Dialect::topPrefix(int) const {
    return {};
}

QString Dialect::limitSuffix(int n) const {
    return QStringLiteral(" LIMIT %1").arg(n);
}

QString Dialect::length(const QString& expr) const {
    return QStringLiteral("LENGTH(%1)").arg(expr);
}

QString Dialect::concat(const QString& left, const QString& right) const {
    return QStringLiteral("(%1 || %2)").arg(left, right);
}

// SQLite has it registered on each connection (data/sqlite_functions.h), PostgreSQL
// in the database.
QString Dialect::foldedForSearch(const QString& expr) const {
    return QStringLiteral("rukna_fold(%1)").arg(expr);
}

QStringList Dialect::searchFoldingSetup() const {
    return {};
}

std::optional<Dialect::ServerIndex> Dialect::nameDictionary() const {
    return std::nullopt;
}

QStringList Dialect::orderNotificationSetup() const {
    return {};
}

QString OrderChannel(const QString& warehouse) {
    return QStringLiteral("rukna_orders_") + warehouse;
}

QString PostgresFoldExpression(const QString& expr) {
    const SearchFoldingCharacters& folding = SearchFoldingTable();
    // translate() drops the characters of its second text that have no counterpart in the
    // third: the dropped ones go last.
    return QStringLiteral("pg_catalog.translate(%1, '%2', '%3')")
        .arg(expr, folding.from + folding.dropped, folding.to);
}

QString Dialect::lockedTable(const QString& table) const {
    return table;
}

QString Dialect::forUpdateSuffix() const {
    return {};
}

QString Dialect::beginTransaction() const {
    return QStringLiteral("BEGIN");
}

QString Dialect::ddl(const QString& tsql) const {
    return tsql;
}

QString Dialect::createIndexIfMissing(const QString& name, const QString& table,
                                      const QString& columns) const {
    return QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)").arg(name, table, columns);
}

QString Dialect::indexLookup(const QString& name) const {
    return QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = '%1'")
        .arg(name);
}

namespace {

class SqliteDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::Sqlite; }
    // SQLite locks the whole file: take the write lock at the start so that a check
    // made inside the transaction still holds when its write lands.
    QString beginTransaction() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
};

class PostgresDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::Postgres; }
    QString forUpdateSuffix() const override { return QStringLiteral(" FOR UPDATE"); }
    // CREATE INDEX IF NOT EXISTS locks the table before it looks for the name: a client
    // opening its connection would wait for every open write on the table, and hold up
    // the writers queued behind it. The catalogue answers without a lock.
    QString createIndexIfMissing(const QString& name, const QString& table,
                                 const QString& columns) const override {
        return QStringLiteral("DO $$ BEGIN IF to_regclass('%1') IS NULL THEN CREATE INDEX %1 ON "
                              "%2 (%3); END IF; END $$")
            .arg(name, table, columns);
    }
    // IMMUTABLE and free of settings, so that the planner inlines it and the names'
    // dictionary may keep what it gives; pg_trgm (part of PostgreSQL, and a database owner
    // may add it) indexes the dictionary's folded names.
    QStringList searchFoldingSetup() const override {
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                QStringLiteral("DO $do$ BEGIN IF to_regprocedure('rukna_fold(text)') IS NULL "
                               "THEN CREATE FUNCTION rukna_fold(text) RETURNS text LANGUAGE "
                               "sql IMMUTABLE STRICT PARALLEL SAFE AS $fold$ SELECT %1 $fold$; "
                               "END IF; END $do$")
                    .arg(PostgresFoldExpression(QStringLiteral("$1")))};
    }
    std::optional<ServerIndex> nameDictionary() const override {
        return ServerIndex{QStringLiteral("rukna_drug_names"), BuildNameDictionarySql(),
                           NameDictionaryPresentOrImpossibleSql()};
    }
    QString indexLookup(const QString& name) const override {
        return QStringLiteral("SELECT 1 WHERE to_regclass('%1') IS NOT NULL").arg(name);
    }
    // A new order, a preparation or a deleted basket line changes what the warehouse's
    // incoming-orders window shows; the executed mark does not. The notification carries
    // nothing: the window reads what changed itself. Notifications of one transaction to
    // one channel reach the listener once.
    QStringList orderNotificationSetup() const override {
        const QString channel =
            QStringLiteral("'%1' || coalesce(%2.storeidm, '')").arg(OrderChannel(QString()));
        return {QStringLiteral(
                    "DO $do$ BEGIN IF to_regprocedure('rukna_notify_order_lines()') IS NULL THEN "
                    "CREATE FUNCTION rukna_notify_order_lines() RETURNS trigger LANGUAGE plpgsql "
                    "AS $fn$ BEGIN IF TG_OP <> 'DELETE' THEN PERFORM pg_notify(%1, ''); END IF; "
                    "IF TG_OP = 'DELETE' OR (TG_OP = 'UPDATE' AND OLD.storeidm IS DISTINCT FROM "
                    "NEW.storeidm) THEN PERFORM pg_notify(%2, ''); END IF; RETURN NULL; END $fn$; "
                    "END IF; END $do$")
                    .arg(channel.arg(QStringLiteral("NEW")), channel.arg(QStringLiteral("OLD"))),
                QStringLiteral(
                    "DO $do$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgname = "
                    "'order_lines_notify' AND tgrelid = to_regclass('duzozedobuy')) THEN CREATE "
                    "TRIGGER order_lines_notify AFTER INSERT OR DELETE OR UPDATE OF storeidm, "
                    "oknumber ON duzozedobuy FOR EACH ROW EXECUTE FUNCTION "
                    "rukna_notify_order_lines(); END IF; END $do$")};
    }
    QString ddl(const QString& tsql) const override {
        static const QRegularExpression nvarchar(QStringLiteral("\\bnvarchar\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        QString text = tsql;
        return text.replace(nvarchar, QStringLiteral("VARCHAR"));
    }
};

class SqlServerDialect final : public Dialect {
public:
    Backend backend() const override { return Backend::SqlServer; }
    QString topPrefix(int n) const override { return QStringLiteral("TOP %1 ").arg(n); }
    QString limitSuffix(int) const override { return {}; }
    QString length(const QString& expr) const override {
        return QStringLiteral("LEN(%1)").arg(expr);
    }
    QString concat(const QString& left, const QString& right) const override {
        return QStringLiteral("(%1 + %2)").arg(left, right);
    }
    QString lockedTable(const QString& table) const override {
        return table + QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)");
    }
    QString beginTransaction() const override { return QStringLiteral("BEGIN TRANSACTION"); }
    // TRANSLATE for the characters that change, REPLACE for those dropped; a binary
    // collation so that no collation takes a vowel mark for an ignorable character.
    QString foldedForSearch(const QString& expr) const override {
        const SearchFoldingCharacters& folding = SearchFoldingTable();
        QString folded =
            QStringLiteral("TRANSLATE(%1 COLLATE Latin1_General_100_BIN2, N'%2', N'%3')")
                .arg(expr, folding.from, folding.to);
        for (const QChar dropped : folding.dropped)
            folded = QStringLiteral("REPLACE(%1, NCHAR(%2), N'')")
                         .arg(folded, QString::number(dropped.unicode()));
        return folded;
    }
    QString createIndexIfMissing(const QString& name, const QString& table,
                                 const QString& columns) const override {
        return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = '%1') "
                              "CREATE INDEX %1 ON %2 (%3)")
            .arg(name, table, columns);
    }
    QString indexLookup(const QString& name) const override {
        return QStringLiteral("SELECT 1 FROM sys.indexes WHERE name = '%1'").arg(name);
    }
};

} // namespace

std::unique_ptr<Dialect> MakeDialect(Backend backend) {
    switch (backend) {
    case Backend::Postgres:
        return std::make_unique<PostgresDialect>();
    case Backend::SqlServer:
    case Backend::Odbc:
        return std::make_unique<SqlServerDialect>();
    case Backend::Sqlite:
        break;
    }
    return std::make_unique<SqliteDialect>();
}
