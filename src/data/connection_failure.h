#pragma once

#include <QString>

// The driver's description of a refused connection, led by a plain Arabic sentence
// when the server does not answer or the refusal comes from the encryption settings (the
// server's certificate, or a server without encryption): what went wrong and which
// setting to look at. Other
// descriptions come back unchanged. Drivers never put the password in them.
QString ExplainConnectionFailure(const QString& description);
