#pragma once

#include <QString>

// A name or address as a member typed or uploaded it, made fit to store and show:
// every control character and invisible formatting character (zero-width spaces,
// direction overrides and marks, byte-order marks, soft hyphens) is dropped, except
// the zero-width joiner and non-joiner that shape Arabic words; white space of every
// kind becomes a plain space, and the spaces at both ends go.
QString CleanMemberText(const QString& text);

// True when the text holds at least one letter or digit: a name or address of white
// space, marks or punctuation alone is refused.
bool HasLetterOrDigit(const QString& text);
