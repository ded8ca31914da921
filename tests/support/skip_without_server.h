#pragma once

#include <QtTest>

// Skips the test function for want of a database server, or fails it when RUKNA_REQUIRE_PG
// is set (CI, where every server is started).
#define RUKNA_SKIP_WITHOUT_SERVER(why)                                                             \
    do {                                                                                           \
        if (qEnvironmentVariableIsSet("RUKNA_REQUIRE_PG"))                                         \
            QFAIL(why);                                                                            \
        QSKIP(why);                                                                                \
    } while (false)
