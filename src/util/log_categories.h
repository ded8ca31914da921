#pragma once

#include <QLoggingCategory>

// The program's logging categories; debug messages are off unless QT_LOGGING_RULES
// turns them on (for example "rukna.db.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcDb)      // rukna.db: connections, schema upkeep, failed statements
Q_DECLARE_LOGGING_CATEGORY(lcUi)      // rukna.ui: what the user was told
Q_DECLARE_LOGGING_CATEGORY(lcSession) // rukna.session: settings and the saved login
