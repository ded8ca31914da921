#pragma once

#include <QString>

class Dialect;
class Gateway;

// PostgreSQL keeps every drug name the offers carry once, beside its folded spelling
// (rukna_fold), in a small table that triggers on the offers keep complete. A search by
// name looks up the few names that hold the fragment through a trigram index on the
// folded spelling, then reads the governorate's offers of those names through the
// (governorate, name) index: it never folds an offer's name while it searches.
//
// A desk on one shared login keeps it as public.rukna_drug_names; a server-enforced
// marketplace as rukna.drug_names, written by its owner's trigger only.

// The statement that builds the shared login's dictionary where it is missing: the
// table, its trigram index (where pg_trgm is), the triggers, and the names of the offers
// already there, in one transaction. Long on a large marketplace: it goes with the
// indexes an older database lacks.
QString BuildNameDictionarySql();
// A query that gives one row when the shared login's dictionary is complete or cannot be
// built here (no folding function).
QString NameDictionaryPresentOrImpossibleSql();

// The dictionary the server behind an open connection keeps ("rukna_drug_names" or
// "rukna.drug_names"); empty where there is none (SQLite, SQL Server, a PostgreSQL whose
// login could not build it), and the search then folds each offer's name itself.
QString FindNameDictionary(Gateway& gateway);

// The condition "the name folds to a text LIKE the bound value" for a query on the offers:
// through the dictionary when one is named, else folding each name as it is read.
QString FoldedNameLike(const Dialect& dialect, const QString& nameDictionary,
                       const QString& nameColumn);
