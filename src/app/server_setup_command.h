#pragma once

// "rukna --setup-server": applies the server-enforced set-up to the PostgreSQL database
// of the settings with the login there (the database owner's), prints the server's
// report and returns the exit code. Needs no display. RUKNA_GUEST_PASSWORD, when set,
// gives the guest login its password.
int RunServerSetupCommand(int argc, char* argv[]);
