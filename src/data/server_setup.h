#pragma once

#include "data/connection_settings.h"

#include <QString>
#include <QStringList>

struct ServerSetupReport {
    bool applied = false;
    QStringList lines; // what the server reported, or why the set-up failed
};

// Applies the server-enforced set-up (sql/server_enforced.sql, compiled in) to the
// PostgreSQL database of the settings, logged in as its owner or a superuser. It runs in
// one transaction: all of it or nothing. A non-empty guest password becomes the guest
// login's password (sent as a SCRAM verifier); an empty one keeps the guest's password.
ServerSetupReport SetupEnforcedServer(const ConnectionSettings& owner,
                                      const QString& guestPassword);
