/*
 * Defines the three declared categories, each passing info and above by default.
 */
#include "util/log_categories.h"

Q_LOGGING_CATEGORY(lcDb, "rukna.db", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "rukna.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSession, "rukna.session", QtInfoMsg)
