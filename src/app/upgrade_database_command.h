#pragma once

// "rukna --upgrade-database": brings the database of the settings up to this version
// once, from the command line (the operator's way for a shared server, before the
// desks start): creates the missing tables and columns and builds the missing
// indexes, printing what it did. Exit code 0 when the database is up to date, 1 when
// something could not be done. Needs no display.
int RunUpgradeDatabaseCommand(int argc, char* argv[]);
