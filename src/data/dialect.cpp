#include "data/dialect.h"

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

std::optional<Dialect::ServerIndex> Dialect::foldedNameIndex() const {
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
    // IMMUTABLE and free of settings, so that the planner inlines it and an index may be
    // built on it; the trigram index lets LIKE '%...%' on the folded name skip the offers
    // whose name cannot hold the fragment (pg_trgm comes with PostgreSQL, and a database
    // owner may add it), while the (governorate, discount) index still serves the
    // fragments most names hold.
    QStringList searchFoldingSetup() const override {
        return {QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                QStringLiteral("DO $do$ BEGIN IF to_regprocedure('rukna_fold(text)') IS NULL "
                               "THEN CREATE FUNCTION rukna_fold(text) RETURNS text LANGUAGE "
                               "sql IMMUTABLE STRICT PARALLEL SAFE AS $fold$ SELECT %1 $fold$; "
                               "END IF; END $do$")
                    .arg(PostgresFoldExpression(QStringLiteral("$1"))),
                // Without statistics of the folded names the planner takes every fragment
                // for a common one and walks the discount index instead of the trigrams; a
                // fragment that one offer in a hundred holds needs the finer histogram to be
                // told from a common one.
                QStringLiteral(
                    "DO $do$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_statistic_ext WHERE stxname = "
                    "'st_offers_folded_name') THEN CREATE STATISTICS st_offers_folded_name ON "
                    "(rukna_fold(drugname)) FROM duzozedoopera; ALTER STATISTICS "
                    "st_offers_folded_name SET STATISTICS 1000; END IF; END $do$")};
    }
    std::optional<ServerIndex> foldedNameIndex() const override {
        return ServerIndex{
            QStringLiteral("ix_offers_folded_name"),
            QStringLiteral("DO $do$ BEGIN IF to_regclass('ix_offers_folded_name') IS NULL AND "
                           "EXISTS (SELECT 1 FROM pg_opclass WHERE opcname = 'gin_trgm_ops') AND "
                           "to_regprocedure('rukna_fold(text)') IS NOT NULL THEN CREATE INDEX "
                           "ix_offers_folded_name ON duzozedoopera USING gin "
                           "(rukna_fold(drugname) gin_trgm_ops); END IF; END $do$"),
            QStringLiteral("SELECT 1 WHERE to_regclass('ix_offers_folded_name') IS NOT NULL OR "
                           "NOT EXISTS (SELECT 1 FROM pg_opclass WHERE opcname = 'gin_trgm_ops') "
                           "OR to_regprocedure('rukna_fold(text)') IS NULL")};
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
