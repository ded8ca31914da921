#include "data/dialect.h"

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

QString Dialect::likeIgnoringCase(const QString& expr) const {
    return QStringLiteral("LOWER(%1) LIKE LOWER(?)").arg(expr);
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
    QString createIndexIfMissing(const QString& name, const QString& table,
                                 const QString& columns) const override {
        return QStringLiteral("IF NOT EXISTS (SELECT 1 FROM sys.indexes WHERE name = '%1') "
                              "CREATE INDEX %1 ON %2 (%3)")
            .arg(name, table, columns);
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
