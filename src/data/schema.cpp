#include "data/schema.h"

#include "data/gateway.h"
#include "util/dialogs.h"

#include <QSqlRecord>

const TableDefinition& AccountTable() {
    static const TableDefinition table{
        QStringLiteral("duzozedomydata"),
        {QStringLiteral(
             "CREATE TABLE duzozedomydata(storename NVARCHAR(30) DEFAULT '' ,password NVARCHAR(30) "
             " "
             "DEFAULT '' , storeadress NVARCHAR(50) DEFAULT '' , storeid NVARCHAR(11) DEFAULT ''  "
             ", "
             "storetype INT DEFAULT '1'  ,mohafaza NVARCHAR(30)  DEFAULT ''  ,markaz NVARCHAR(30)  "
             " "
             "DEFAULT '' ,auth INT  default '1' ,activeupto INT  default '1' ,classy INT  default "
             "'1' );"),
         // The Argon2id hash of the member's password, after the older columns.
         QStringLiteral("ALTER TABLE duzozedomydata ADD passhash NVARCHAR(128)")}};
    return table;
}

const TableDefinition& OfferTable() {
    static const TableDefinition table{
        QStringLiteral("duzozedoopera"),
        {QStringLiteral(
            "CREATE TABLE duzozedoopera(drugname NVARCHAR(30)  default '' ,price REAL  default '1' "
            ",diskout REAL  default '1' ,minimum INT  default '1',storeid NVARCHAR(11)  default '' "
            ", dates INT  default '1' ,storename NVARCHAR(30)  default '' , mohafaza NVARCHAR(30)  "
            "default '' , markaz NVARCHAR(30)  default '' ,quant REAL  default '1' ,classy int  "
            "default '1' );")}};
    return table;
}

const TableDefinition& OrderTable() {
    static const TableDefinition table{
        QStringLiteral("duzozedobuy"),
        {QStringLiteral(
             "CREATE   TABLE   duzozedobuy(   storegomla nvarchar(70)default ''   , storecut "
             "nvarchar(70) default ''   , datee nvarchar(12) default '1'   , drugname nvarchar(70) "
             " "
             "default ''  , diskout REAL default '1' , quant REAL default '1' , price REAL default "
             "'1' , mohafaza nvarchar(70) default ''   , markaz nvarchar(70) default ''   , "
             "storeid "
             "nvarchar(11) default ''   , oksaidaly nvarchar(2) default ''   , okmagzan "
             "nvarchar(2) "
             "default ''   , dateelong nvarchar(12) default '1'  );"),
         QStringLiteral(" ALTER TABLE duzozedobuy ADD storeidm nvarchar(11) default '' "),
         QStringLiteral(" ALTER TABLE duzozedobuy ADD oknumber nvarchar(15) default '0' ")}};
    return table;
}

const TableDefinition& SurplusTable() {
    static const TableDefinition table{
        QStringLiteral("duzozedorawakid"),
        {QStringLiteral(
            "CREATE   TABLE   duzozedorawakid(   storename nvarchar(70) default ''   , datee "
            "nvarchar(12) default '1'   , drugname nvarchar(70)  default ''  , diskout REAL "
            "default "
            "'1' , quant REAL default '1' , price REAL default '1' , mohafaza nvarchar(70) default "
            "''   , markaz nvarchar(70) default ''   , storeid nvarchar(11) default ''   , expire "
            "nvarchar(6) default ''   , chating nvarchar(800) default ''  );")}};
    return table;
}

namespace {

struct IndexDefinition {
    const char* name;
    const char* table;
    const char* columns;
};

// Indexes that serve the screens' filters and change no result.
constexpr IndexDefinition kIndexes[] = {
    {"ix_accounts_storeid", "duzozedomydata", "storeid"},
    {"ix_offers_store_drug", "duzozedoopera", "storeid, drugname"},
    {"ix_offers_governorate_drug", "duzozedoopera", "mohafaza, drugname"},
    // The discount search walks a governorate's offers by discount and stops at the
    // fiftieth match; the name in the index lets it test the pattern without the row.
    {"ix_offers_governorate_discount", "duzozedoopera", "mohafaza, diskout, drugname"},
    {"ix_orders_seller_drug", "duzozedobuy", "storeidm, drugname"},
    {"ix_orders_buyer", "duzozedobuy", "storeid"},
    {"ix_surplus_governorate", "duzozedorawakid", "mohafaza"},
};

bool HasTable(Gateway& gateway, const QString& name) {
    const QStringList tables = gateway.database().tables();
    return std::any_of(tables.begin(), tables.end(), [&name](const QString& table) {
        return table.compare(name, Qt::CaseInsensitive) == 0;
    });
}

std::optional<QString> RunStatements(Gateway& gateway, const TableDefinition& table) {
    for (const QString& statement : table.statements) {
        QSqlQuery query(gateway.database());
        if (auto error = gateway.run(query, gateway.dialect().ddl(statement), {}))
            return error;
    }
    return std::nullopt;
}

void EnsureIndexes(Gateway& gateway) {
    for (const IndexDefinition& index : kIndexes) {
        QSqlQuery query(gateway.database());
        // A failure here (a race with another client, a missing right) costs speed only.
        gateway.run(query,
                    gateway.dialect().createIndexIfMissing(QLatin1String(index.name),
                                                           QLatin1String(index.table),
                                                           QLatin1String(index.columns)),
                    {});
    }
    for (const QString& statement : gateway.dialect().searchFoldingSetup()) {
        QSqlQuery query(gateway.database());
        gateway.run(query, statement, {});
    }
}

const TableDefinition* const kTables[] = {&AccountTable(), &OfferTable(), &OrderTable(),
                                          &SurplusTable()};

} // namespace

std::optional<QString> EnsureSchema(Gateway& gateway) {
    for (const TableDefinition* table : kTables) {
        if (HasTable(gateway, table->name))
            continue;
        const auto error = RunStatements(gateway, *table);
        // Another client may have created it at the same moment.
        if (error && !HasTable(gateway, table->name))
            return error;
    }
    const QString accounts = AccountTable().name;
    if (gateway.database().record(accounts).indexOf(QStringLiteral("passhash")) < 0) {
        QSqlQuery query(gateway.database());
        const auto error =
            gateway.run(query, gateway.dialect().ddl(AccountTable().statements.last()), {});
        if (error && gateway.database().record(accounts).indexOf(QStringLiteral("passhash")) < 0)
            return error;
    }
    EnsureIndexes(gateway);
    return std::nullopt;
}

namespace {
std::optional<QString> Recreate(const TableDefinition& table, const QString& message) {
    Gateway& gateway = DbConnection();
    if (!gateway.open())
        return QStringLiteral("لا يوجد اتصال بقاعدة البيانات");
    DropTable(table.name);
    if (auto error = RunStatements(gateway, table))
        return error;
    EnsureIndexes(gateway);
    if (!message.isEmpty())
        ShowMessage(message);
    return std::nullopt;
}
} // namespace

std::optional<QString> CreateAccountTable() {
    return Recreate(AccountTable(), QStringLiteral("Table CReated duzozedomydata"));
}

std::optional<QString> CreateOfferTable() {
    return Recreate(OfferTable(), QStringLiteral("Table  created duzozedoopera"));
}

std::optional<QString> CreateOrderTable() {
    return Recreate(OrderTable(), QStringLiteral("Table Created duzozedobuy"));
}

std::optional<QString> CreateSurplusTable() {
    return Recreate(SurplusTable(), {});
}
