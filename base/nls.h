// National language settings: month and weekday names, date and time
// formats, button words and the number separators of the user's country and
// language.
//
// Three built-in tables (German, English, Polish; texts in UTF-8) are
// available; the user's locale (LC_ALL, LC_MESSAGES or LANG) selects one:
// "en" the English table, "pl" the Polish table, "C" and "POSIX" English,
// every other language the German table, and no locale setting at all the
// German table.  Entries are then replaced by the regional settings of the
// locale (localeconv / nl_langinfo): decimal and thousands separators,
// currency, short date format, country code and name, date order and the
// currency layout.  Settings that the locale does not define keep the
// defaults.  The settings are read on the first use of any Nls function.
//
// Process-wide state, initialised from the system's one thread.
#ifndef KORVEL_BASE_NLS_H
#define KORVEL_BASE_NLS_H

#include <locale.h>

#include <cstddef>

#include "base/bsxresult.h"

// Unknown item.
constexpr BsxResult NLS_E_ITEM = BsxMakeCode(BSX_FAC_NLS, 1, BSX_SEV_E);
// A text was cut to the caller's buffer (the string truncation code's number
// and severity in the language facility).
constexpr BsxResult NLS_W_TRUNCATED = BsxMakeCode(BSX_FAC_NLS, 14, BSX_SEV_W);

// Reads the regional settings from the environment's locale and selects the
// language table, rebuilding the tables from their built-in contents.  The
// other functions call it on their first use; an explicit call reads the
// settings again.
void NlsInitialize();

// Copies the text of item 201 ... 260 (202 language code, 203 language name,
// 204-215 months, 216-227 abbreviated months, 228-234 weekdays from Sunday,
// 235-241 abbreviated weekdays, 242-245 and 247-251 button and message words,
// 252 short date, 253 long date, 254 time, 255 date and time format, 256 plus
// and 257 minus sign, 258 thousands and 259 decimal separator, 260 currency;
// 201 the country name).  0, or -1 with: BSX_E_DBG for a size of 0 or above
// 63000, NLS_E_ITEM (buffer emptied) for an unknown item, NLS_W_TRUNCATED for
// a cut copy.
int NlsGetSValue(int item, char* buffer, std::size_t size);

// Stores the integer item 101 ... 108 (country code, date order, currency
// position, negative currency layout, digit grouping, decimal digits,
// currency digits, leading zero).  Unknown item: -1 stored, NLS_E_ITEM, -1.
int NlsGetIValue(int item, int* value);

// The runtime library's classification (C locale) of a character.
int NlsIsSpace(int c);
int NlsIsDigit(int c);
int NlsIsPrint(int c);
// The user locale's classification of a single-byte character.
int NlsIsAlpha(int c);
int NlsIsAlphaNumeric(int c);
int NlsIsUpper(int c);
int NlsIsLower(int c);
// Always 1.
int NlsIsAscii(int c);
// The user locale's case mapping of a single-byte character.
int NlsToUpper(int c);
int NlsToLower(int c);

// The user's locale as configured by the environment, or (locale_t)0 when
// none is configured or it cannot be loaded (then the C locale's rules apply).
// Owned by this module; valid until the next NlsInitialize.
locale_t NlsUserLocale();

#endif  // KORVEL_BASE_NLS_H
