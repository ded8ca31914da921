/*
 * Keeps the four shared tables and their indexes as statement lists, and creates whatever a
 * database lacks. EnsureSchema is the entry point. It makes the missing tables from their
 * statements, translated by the dialect, and runs the server's folding and order-notification
 * set-up. It then indexes the tables it just made and adds the passhash column that an older
 * account table lacks. Last, it hands the indexes still missing to the replaceable index builder.
 * DatabaseIndexes adds the dialect's name dictionary to the fixed index list, with its own create
 * and lookup statements, which MissingIndexes and CreateIndex use in place of the dialect's
 * generic ones.
 */
#include "data/schema.h"

#include "data/gateway.h"
#include "util/dialogs.h"
#include "util/log_categories.h"

#include <QSqlRecord>

// The statement order matters: EnsureSchema runs statements.last() on its own to add passhash to
// an existing table. A column appended after that ALTER would be the one run instead.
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

// RunStatements runs the CREATE and both ALTERs only when it makes the table. EnsureSchema runs
// none of them on an order table that already exists.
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

// Each columns text is pasted into the dialect's index statement as it stands, so column order is
// kept. For example, ix_offers_governorate_drug serves a lookup by mohafaza, and by mohafaza then
// drugname.
const std::vector<IndexDefinition>& SchemaIndexes() {
    static const std::vector<IndexDefinition> indexes{
        {QStringLiteral("ix_accounts_storeid"), QStringLiteral("duzozedomydata"),
         QStringLiteral("storeid")},
        {QStringLiteral("ix_offers_store_drug"), QStringLiteral("duzozedoopera"),
         QStringLiteral("storeid, drugname")},
        {QStringLiteral("ix_offers_governorate_drug"), QStringLiteral("duzozedoopera"),
         QStringLiteral("mohafaza, drugname")},
        // The discount search walks a governorate's offers by discount and stops at the
        // fiftieth match; the name in the index lets it test the pattern without the row.
        {QStringLiteral("ix_offers_governorate_discount"), QStringLiteral("duzozedoopera"),
         QStringLiteral("mohafaza, diskout, drugname")},
        {QStringLiteral("ix_orders_seller_drug"), QStringLiteral("duzozedobuy"),
         QStringLiteral("storeidm, drugname")},
        {QStringLiteral("ix_orders_buyer"), QStringLiteral("duzozedobuy"),
         QStringLiteral("storeid")},
        // An open incoming-orders window asks every few seconds whether its warehouse's
        // lines changed: their count and latest stamps come from this index alone.
        {QStringLiteral("ix_orders_seller_stamp"), QStringLiteral("duzozedobuy"),
         QStringLiteral("storeidm, dateelong, oknumber")},
        {QStringLiteral("ix_surplus_governorate"), QStringLiteral("duzozedorawakid"),
         QStringLiteral("mohafaza")},
    };
    return indexes;
}

// Returns a copy of the fixed list. When the dialect describes a name dictionary, its entry is
// appended last on duzozedoopera.drugname, carrying the dictionary's create and
// presentOrImpossible statements, so it is checked and built after every other index.
std::vector<IndexDefinition> DatabaseIndexes(Gateway& gateway) {
    std::vector<IndexDefinition> indexes = SchemaIndexes();
    if (const auto names = gateway.dialect().nameDictionary())
        indexes.push_back({names->name, QStringLiteral("duzozedoopera"), QStringLiteral("drugname"),
                           names->create, names->presentOrImpossible});
    return indexes;
}

// Each index is looked up with its own statement, or else with the dialect's lookup by name; one
// row means present. The dictionary's lookup also gives a row when it cannot be built, so it is
// not counted missing on every start.
std::vector<IndexDefinition> MissingIndexes(Gateway& gateway) {
    std::vector<IndexDefinition> missing;
    for (const IndexDefinition& index : DatabaseIndexes(gateway)) {
        QSqlQuery query(gateway.database());
        const QString lookup = index.lookupStatement.isEmpty()
                                   ? gateway.dialect().indexLookup(index.name)
                                   : index.lookupStatement;
        // An index that cannot be looked up is counted missing: creating it is harmless.
        if (gateway.run(query, lookup, {}) || !query.next())
            missing.push_back(index);
    }
    return missing;
}

// Uses the index's own statement when it has one, else the dialect's create-if-missing form. A
// failure is logged as a warning and returned; the callers in this file do not act on it.
std::optional<QString> CreateIndex(Gateway& gateway, const IndexDefinition& index) {
    QSqlQuery query(gateway.database());
    const QString statement =
        index.createStatement.isEmpty()
            ? gateway.dialect().createIndexIfMissing(index.name, index.table, index.columns)
            : index.createStatement;
    auto error = gateway.run(query, statement, {});
    if (error)
        qCWarning(lcDb).noquote() << "cannot create index" << index.name << ":" << *error;
    return error;
}

namespace {

// Compares names case-insensitively, so a table the server lists in another case still counts as
// present.
bool HasTable(Gateway& gateway, const QString& name) {
    const QStringList tables = gateway.database().tables();
    return std::any_of(tables.begin(), tables.end(), [&name](const QString& table) {
        return table.compare(name, Qt::CaseInsensitive) == 0;
    });
}

// Runs the statements in order and stops at the first failure; the ones run before it are not
// undone here.
std::optional<QString> RunStatements(Gateway& gateway, const TableDefinition& table) {
    for (const QString& statement : table.statements) {
        QSqlQuery query(gateway.database());
        if (auto error = gateway.run(query, gateway.dialect().ddl(statement), {}))
            return error;
    }
    return std::nullopt;
}

// The indexes of one table, created on the spot: the table was just made, empty.
void IndexNewTable(Gateway& gateway, const QString& table) {
    for (const IndexDefinition& index : DatabaseIndexes(gateway)) {
        if (index.table == table)
            CreateIndex(gateway, index); // a failure costs speed only
    }
}

// Statements that check for themselves what they add; a failure costs speed only.
void RunEachQuietly(Gateway& gateway, const QStringList& statements) {
    for (const QString& statement : statements) {
        QSqlQuery query(gateway.database());
        if (const auto error = gateway.run(query, statement, {}))
            qCInfo(lcDb).noquote() << "server set-up step failed:" << *error;
    }
}

// The server's search folding and its announcements of new orders, where it has them.
void SetUpServerFeatures(Gateway& gateway) {
    RunEachQuietly(gateway, gateway.dialect().searchFoldingSetup());
    RunEachQuietly(gateway, gateway.dialect().orderNotificationSetup());
}

// The default builder creates each missing index in turn on the caller's connection and lets each
// failure pass.
void BuildOnTheSameConnection(Gateway& gateway, const std::vector<IndexDefinition>& missing) {
    for (const IndexDefinition& index : missing)
        CreateIndex(gateway, index);
}

// Holds the builder EnsureSchema calls, starting as the default until SetIndexBuilder replaces it.
IndexBuilder& CurrentIndexBuilder() {
    static IndexBuilder builder = BuildOnTheSameConnection;
    return builder;
}

// The order in which EnsureSchema checks and creates the tables.
const TableDefinition* const kTables[] = {&AccountTable(), &OfferTable(), &OrderTable(),
                                          &SurplusTable()};

} // namespace

// An empty std::function would throw bad_function_call when EnsureSchema calls it, so an empty
// builder puts the default back.
void SetIndexBuilder(IndexBuilder builder) {
    if (builder)
        CurrentIndexBuilder() = std::move(builder);
    else
        CurrentIndexBuilder() = BuildOnTheSameConnection;
}

std::optional<QString> EnsureSchema(Gateway& gateway) {
    QStringList created;
    for (const TableDefinition* table : kTables) {
        if (HasTable(gateway, table->name))
            continue;
        const auto error = RunStatements(gateway, *table);
        // Another client may have created it at the same moment.
        if (error && !HasTable(gateway, table->name))
            return error;
        // Also reached when another client made the table at the same moment. That table is then
        // indexed here too; creating an index that exists is harmless.
        created.append(table->name);
    }
    // The folding comes before the indexes: one of them is built on it.
    SetUpServerFeatures(gateway);
    for (const QString& table : created)
        IndexNewTable(gateway, table);
    // A missing column shows as indexOf < 0 in the table's record. If the ALTER fails but the
    // column is there afterwards, another client added it, and this is no error.
    const QString accounts = AccountTable().name;
    if (gateway.database().record(accounts).indexOf(QStringLiteral("passhash")) < 0) {
        QSqlQuery query(gateway.database());
        const auto error =
            gateway.run(query, gateway.dialect().ddl(AccountTable().statements.last()), {});
        if (error && gateway.database().record(accounts).indexOf(QStringLiteral("passhash")) < 0)
            return error;
    }
    // Runs after the new tables are indexed, so the builder gets only what older tables lack, such
    // as ix_offers_governorate_discount on an existing offer table.
    if (const auto missing = MissingIndexes(gateway); !missing.empty())
        CurrentIndexBuilder()(gateway, missing);
    // Index failures never fail the schema: an index costs speed only.
    return std::nullopt;
}

namespace {
// Fails with its own message when the gateway cannot open. Otherwise it drops the table with all
// its rows, re-creates it, runs the server set-up and then indexes it. The message is shown only
// when it is not empty.
std::optional<QString> Recreate(Gateway& gateway, const TableDefinition& table,
                                const QString& message) {
    if (!gateway.open())
        return QStringLiteral("لا يوجد اتصال بقاعدة البيانات");
    DropTable(gateway, table.name);
    if (auto error = RunStatements(gateway, table))
        return error;
    SetUpServerFeatures(gateway);
    IndexNewTable(gateway, table.name);
    if (!message.isEmpty())
        ShowMessage(message);
    return std::nullopt;
}
} // namespace

std::optional<QString> CreateAccountTable(Gateway& gateway) {
    return Recreate(gateway, AccountTable(), QStringLiteral("Table CReated duzozedomydata"));
}

std::optional<QString> CreateOfferTable(Gateway& gateway) {
    return Recreate(gateway, OfferTable(), QStringLiteral("Table  created duzozedoopera"));
}

std::optional<QString> CreateOrderTable(Gateway& gateway) {
    return Recreate(gateway, OrderTable(), QStringLiteral("Table Created duzozedobuy"));
}

std::optional<QString> CreateSurplusTable(Gateway& gateway) {
    // The empty message means nothing is shown for this table.
    return Recreate(gateway, SurplusTable(), {});
}
