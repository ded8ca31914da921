/*
 * Builds and finds the PostgreSQL dictionary of the offers' distinct drug names with their folded
 * spellings, and writes the LIKE condition that searches through it. The build statement creates
 * the table, its trigram index, and the insert and update statement triggers that add new names,
 * then fills the table from the existing offers. kPresentOrImpossible tells whether that work is
 * done or cannot be done. FindNameDictionary names the table only when both triggers exist, and
 * FoldedNameLike falls back to folding every row when that name is empty.
 */
#include "data/name_dictionary.h"

#include "data/dialect.h"
#include "data/gateway.h"

#include <QSqlQuery>

namespace {

// Statement triggers with the new rows as a table: a price list of thousands of offers
// adds its new names in one statement, and an offer whose name the dictionary holds costs
// one index probe.
const char* const kBuild = R"sql(DO $do$
DECLARE
    triggers_made boolean := false;
    event text;
BEGIN
    IF to_regprocedure('rukna_fold(text)') IS NULL THEN
        RETURN;
    END IF;
    IF to_regclass('rukna_drug_names') IS NULL THEN
        CREATE TABLE rukna_drug_names (name text PRIMARY KEY, folded text NOT NULL);
        -- A fragment few names hold must be told from a common one.
        ALTER TABLE rukna_drug_names ALTER COLUMN folded SET STATISTICS 1000;
    END IF;
    IF to_regclass('ix_drug_names_folded') IS NULL
       AND EXISTS (SELECT 1 FROM pg_opclass WHERE opcname = 'gin_trgm_ops') THEN
        CREATE INDEX ix_drug_names_folded ON rukna_drug_names USING gin (folded gin_trgm_ops);
    END IF;
    IF to_regprocedure('rukna_note_drug_names()') IS NULL THEN
        CREATE FUNCTION rukna_note_drug_names() RETURNS trigger LANGUAGE plpgsql AS $fn$
        BEGIN
            INSERT INTO rukna_drug_names (name, folded)
                SELECT DISTINCT a.drugname, rukna_fold(a.drugname) FROM added a
                WHERE a.drugname IS NOT NULL
                  AND NOT EXISTS (SELECT 1 FROM rukna_drug_names n WHERE n.name = a.drugname)
                ON CONFLICT DO NOTHING;
            RETURN NULL;
        END
        $fn$;
    END IF;
    FOREACH event IN ARRAY ARRAY['insert', 'update'] LOOP
        IF NOT EXISTS (SELECT 1 FROM pg_trigger WHERE tgrelid = 'duzozedoopera'::regclass
                       AND tgname = 'offers_drug_names_' || event) THEN
            EXECUTE format('CREATE TRIGGER %I AFTER %s ON duzozedoopera REFERENCING NEW TABLE '
                           'AS added FOR EACH STATEMENT EXECUTE FUNCTION rukna_note_drug_names()',
                           'offers_drug_names_' || event, event);
            triggers_made := true;
        END IF;
    END LOOP;
    -- The triggers lock out writers of the offers until this transaction ends: no offer
    -- comes between them and the names read here.
    IF triggers_made THEN
        INSERT INTO rukna_drug_names (name, folded)
            SELECT d.name, rukna_fold(d.name)
            FROM (SELECT DISTINCT drugname FROM duzozedoopera WHERE drugname IS NOT NULL) d(name)
            ON CONFLICT DO NOTHING;
        ANALYZE rukna_drug_names;
    END IF;
    -- The trigram index of an earlier version, on every offer's folded name: the
    -- dictionary does its work, and every new offer paid for it.
    DROP INDEX IF EXISTS ix_offers_folded_name;
    DROP STATISTICS IF EXISTS st_offers_folded_name;
END
$do$)sql";

// Gives one row in two cases. The first is when rukna_fold is missing, so nothing can be built.
// The second is when the table and both triggers exist and the index is present wherever pg_trgm's
// gin_trgm_ops exists. No row means the build still has work to do.
const char* const kPresentOrImpossible = R"sql(SELECT 1
WHERE to_regprocedure('rukna_fold(text)') IS NULL
   OR (to_regclass('rukna_drug_names') IS NOT NULL
       AND (SELECT count(*) FROM pg_trigger WHERE tgrelid = to_regclass('duzozedoopera')
            AND tgname IN ('offers_drug_names_insert', 'offers_drug_names_update')) = 2
       AND (to_regclass('ix_drug_names_folded') IS NOT NULL
            OR NOT EXISTS (SELECT 1 FROM pg_opclass WHERE opcname = 'gin_trgm_ops'))))sql";

} // namespace

QString BuildNameDictionarySql() {
    return QString::fromUtf8(kBuild);
}

QString NameDictionaryPresentOrImpossibleSql() {
    return QString::fromUtf8(kPresentOrImpossible);
}

QString FindNameDictionary(Gateway& gateway) {
    // Other servers and a closed connection give the empty name, so searches fold each row
    // instead.
    if (gateway.settings().dialectBackend() != Backend::Postgres || !gateway.isOpen())
        return {};
    // An enforced server is looked up under the rukna schema, a shared-login one under the
    // unqualified table name.
    const QString table = gateway.serverEnforced() ? QStringLiteral("rukna.drug_names")
                                                   : QStringLiteral("rukna_drug_names");
    // Both triggers, or names would be missing from it.
    QSqlQuery query(gateway.database());
    // to_regclass gives NULL for a missing table instead of raising an error, so a missing table
    // simply yields no row.
    const auto error = gateway.run(
        query,
        QStringLiteral("SELECT 1 WHERE to_regclass('%1') IS NOT NULL AND (SELECT count(*) FROM "
                       "pg_trigger WHERE tgrelid = to_regclass('duzozedoopera') AND tgname IN "
                       "('offers_drug_names_insert', 'offers_drug_names_update')) = 2")
            .arg(table),
        {});
    // Both an error and an empty result give the empty text.
    return !error && query.next() ? table : QString();
}

QString FoldedNameLike(const Dialect& dialect, const QString& nameDictionary,
                       const QString& nameColumn) {
    // Without a dictionary, the server folds the name column of every row and matches it against
    // the client's folded pattern, with ! as the escape character for the pattern's wildcards.
    if (nameDictionary.isEmpty())
        return QStringLiteral("%1 LIKE ? ESCAPE '!'").arg(dialect.foldedForSearch(nameColumn));
    // With a dictionary, the pattern is matched against the folded names of the distinct entries,
    // and the rows are then selected by exact name. nameColumn and nameDictionary go into the text
    // unquoted.
    return QStringLiteral("%1 IN (SELECT name FROM %2 WHERE folded LIKE ? ESCAPE '!')")
        .arg(nameColumn, nameDictionary);
}
