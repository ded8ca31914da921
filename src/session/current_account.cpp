#include "session/current_account.h"

AccountRecord CurrentAccount;
