#pragma once

#include <QString>
#include <cstdio>

// Copies the four shared tables, every column and every row, from the database of
// one settings file to the database of another, on any two backends. The target
// must hold no rows unless replace is set; its tables are created (with their
// indexes) where missing; the rows change in one transaction that commits only after
// row counts and checksums of source and target agree. The source is only read.
struct CopyRequest {
    QString fromFile; // settings file of the source ([database] section)
    QString toFile;   // settings file of the target
    bool replace = false;
    bool setupServer = false;
};

// Exit codes: 0 copied and verified; 1 the copy failed or the target differs (the
// target is left as it was); 2 a settings file or the request is wrong.
// Progress and the verification table go to out, problems to err.
int CopyDatabase(const CopyRequest& request, std::FILE* out, std::FILE* err);
