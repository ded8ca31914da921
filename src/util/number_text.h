#pragma once

#include <QString>

// The program's one way of reading a number from text (typed values, grid cells,
// file fields, dialog answers): the number at the start of the text. Blanks, tabs
// and line breaks are skipped wherever they stand; a sign may lead; at most one
// decimal point is read; reading stops at the first character that cannot
// continue the number. A text that does not start with a number gives 0; a number
// beyond the range of a double gives the largest double (never infinity).
double ReadNumber(QStringView text);

// A number as plain decimal text with a point and no exponent, the way numbers are
// shown and written into statements and keys: 12, 12.5, 1012345678. A value that is
// exactly a single-precision one is written with the digits it has as such: the
// float 12.3 widened to a double gives "12.3".
QString NumberText(double value);

// Rounds to the given count of decimals, a half going to the even neighbour.
double RoundHalfEven(double value, int decimals);

// An amount of money as the windows show it: pounds rounded to the piastre, so that the
// single-precision prices of the tables leave no tail of digits.
QString MoneyText(double pounds);

// True for a mobile number: its last ten characters behind a "0" read 010, 011, 012
// or 015 followed by eight more characters, eleven in all, and the text is a number.
bool IsMobileNumber(const QString& text);
