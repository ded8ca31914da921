/*
 * Holds the one global AccountRecord that the program's screens read for the logged-in account.
 */
#include "app/current_account.h"

AccountRecord CurrentAccount;
