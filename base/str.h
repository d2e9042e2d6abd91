// String library: the string toolkit of every procedural module.
//
// Functions work on zero-terminated 8-bit strings in caller-owned buffers.  A
// destination is given with its size in bytes including the terminating
// zero; sizes from 1 to 63000 are accepted, any other size is refused with
// STR_E_PARAM (-1) before anything is written.  No function writes beyond the
// given size or reads beyond a string's terminator.
//
// Return values: functions that modify or convert return 0 on success and -1
// otherwise; a function that ends with a warning (truncation) returns -1 but
// its output is usable.  Search functions return a pointer into the searched
// string or null.  Every function sets the BSX result code (base/bsxresult.h).
//
// Not reentrant: the tokenizers and the cached decimal point are process-wide.
#ifndef KORVEL_BASE_STR_H
#define KORVEL_BASE_STR_H

#include <cstddef>
#include <cstdint>

#include "base/bsxresult.h"
#include "base/memory.h"

// Result codes of the string functions (facility 7, shared numerically with
// the file codes).  STR_E_EMPTY is in base/bsxresult.h.
constexpr BsxResult STR_E_PARAM = 0x0807000A;
constexpr BsxResult STR_E_CONVERSION = 0x08070012;
constexpr BsxResult STR_E_NUMBER = 0x0807001A;
constexpr BsxResult STR_E_OVERFLOW = 0x08070032;
constexpr BsxResult STR_E_WIDTH = 0x0807003A;
constexpr BsxResult STR_E_NOMEM = 0x08070042;
constexpr BsxResult STR_E_NOPATTERN = 0x0807004A;
constexpr BsxResult STR_W_NOFIT = 0x08070050;
constexpr BsxResult STR_W_NOMATCH = 0x08070058;
constexpr BsxResult STR_W_NOTFOUND = 0x08070060;
constexpr BsxResult STR_W_TRUNCATED = 0x08070070;

// Largest buffer size the functions accept.
constexpr std::size_t kStrMaxSize = 63000;

// ---- Copy, length and editing ----

// Copies src with its terminator; cut to size - 1 characters with
// STR_W_TRUNCATED when it does not fit.  A null src copies nothing.
// Overlapping areas are allowed.
int StrCopy(char* dst, std::size_t size, const char* src);

// StrCopy to the end of dst with the remaining size; STR_E_PARAM when dst
// already fills size.
int StrAppend(char* dst, std::size_t size, const char* src);

// The length, or -1 with STR_E_PARAM for a null string.
long StrLength(const char* s);

// 1 when s holds only blanks, tabs, line feeds and carriage returns (or
// nothing), else 0.
int StrIsEmpty(const char* s);

// Inserts text at `position` of dst (the end when beyond it), shifting the
// rest right; what does not fit is cut from the end (STR_W_TRUNCATED).
int StrInsert(char* dst, std::size_t size, std::size_t position, const char* text);

// Removes n characters at `position`; when fewer remain the string ends there.
int StrCut(char* s, std::size_t position, std::size_t n);

// Pads s with c up to length n and terminates it there (s must have room for
// n + 1 bytes); a longer s is unchanged.
int StrFill(char* s, char c, std::size_t n);

// Replaces the first occurrence of search (found as by StrStringPos) by
// replacement; not found: -1 with StrStringPos's code.  A result that does
// not fit is cut to size - 1 (STR_W_TRUNCATED).
int StrReplace(char* buffer, std::size_t size, const char* search, const char* replacement);

// ---- Heap copies ----

// A copy of s made with MemAllocF2 and the caller's location, or null with
// STR_E_NOMEM (STR_E_PARAM for a null s).
char* StrNewF2(const char* s, const char* file, int line);
char* StrNew(const char* s);

// Exactly MemFreeF2 and MemFreeF: free *pp and set it to null.
template <class T>
int StrFreeF2(T** pp, const char* file, int line) {
  return MemFreeF2(pp, file, line);
}
template <class T>
int StrFree(T** pp) {
  return MemFreeF2(pp, nullptr, 0);
}

// ---- Comparison and matching ----

// -1, 0 or 1: compares at most n characters (0 means 63000) with the user
// locale's collation (byte order in the C locale), in pieces of 128.
int StrCompare(const char* a, const char* b, std::size_t n);
// The same without case.
int StrCompareI(const char* a, const char* b, std::size_t n);

// 1 when the whole of s matches pattern, else 0 (STR_W_NOMATCH, or
// STR_E_PARAM for an unterminated set).  "%" and "?" match one character, "*"
// any sequence, "[...]" and "[^...]" one character of or not of a set (with
// ranges "a-z" and "\" escapes), "\" outside a set makes the next character
// literal.  Case-sensitive.
int StrMatch(const char* s, const char* pattern);

// Flags of StrSimpleMatch.
enum : int {
  STR_MATCH_NOCASE = 1,     // compare without case
  STR_MATCH_EMPTY_ALL = 2,  // an empty pattern matches everything
  STR_MATCH_PERCENT = 4,    // "%" also matches one character
};
// "*" matches any sequence, "?" one character; no sets, no escapes.  1 match,
// 0 no match, -1 with STR_E_NOPATTERN for an empty pattern without flag 2.
int StrSimpleMatch(const char* s, const char* pattern, int flags);

// ---- Search ----

// First / last occurrence of c; null with STR_W_NOTFOUND.
char* StrCharPos(const char* s, int c);
char* StrCharPosR(const char* s, int c);

// First / last character that is in `set` (mode 1) or not in it (mode 2);
// null with STR_W_NOTFOUND, or STR_E_PARAM for an empty set or another mode.
char* StrCharsetPos(const char* s, const char* set, int mode);
char* StrCharsetPosR(const char* s, const char* set, int mode);

// First position at which StrCompare over the length of search reports
// equality / last occurrence by exact bytes.  Null with STR_E_PARAM for an
// empty search, STR_W_NOTFOUND for an empty s or no occurrence.
char* StrStringPos(const char* s, const char* search);
char* StrStringPosR(const char* s, const char* search);

// Tokenizer: a non-null s starts a new string (which is modified and
// remembered); returns the next token, or null with STR_W_NOTFOUND when none
// is left, or STR_E_PARAM for an empty delimiter set.
char* StrToken(char* s, const char* delimiters);
// The same from the right: each call cuts trailing delimiters, returns the
// last token and ends the remembered string before it.
char* StrTokenR(char* s, const char* delimiters);

// ---- Case, character sets, layout ----

// In place with the user locale's case mapping (a character whose mapped
// form has another encoded length is left as it is).  Always 0.
int StrUpper(char* s);
int StrLower(char* s);

// Character-set codes of StrConvert.
enum : int {
  STR_CS_OCTAL = 2,   // 7-bit text with octal escapes for ISO 8859-1 letters
  STR_CS_LATIN1 = 8,  // ISO 8859-1
  STR_CS_OEM = 16,    // code page 437
  STR_CS_ANSI = 32,   // code page 1252 (1 is taken as 32)
};
// Converts s in place from one character set to another; `length` is the
// size of the buffer at s (1 ... 63000) and at most length - 1 characters are
// converted.  Pairs: 16->32, 32->16, 2->8, 8->2 (STR_E_OVERFLOW when the
// escapes do not fit; the text is cut), 16->8 (characters without an ISO
// 8859-1 counterpart become near ASCII forms).  from == to does nothing.
// Any other pair: STR_E_CONVERSION.
int StrConvert(char* s, std::size_t length, int from, int to);

// Flags of StrTrim.
enum : int {
  STR_TRIM_LEADING = 1,
  STR_TRIM_TRAILING = 2,
  STR_TRIM_INNER = 4,     // remove white space between the first and last non-white character
  STR_TRIM_KEEP_ONE = 8,  // keep one white-space character per trimmed run
};
// Removes white space as the flags say (steps in the order leading, inner,
// trailing).  Always 0.
int StrTrim(char* s, int flags);

// Wraps the text into lines of at most `width` characters (never more than
// size - 1), breaking at the last blank before the limit or inside a longer
// word; every white-space character becomes a blank and each break a line
// feed.  Modes 1 and 9 (2 and 10) compute the width from the text length
// (1.5 times it); modes 9 and 10 fill each line with blanks up to the width.
// Size of at most 1 with text present: text emptied, STR_E_WIDTH.
int StrFormat(char* s, std::size_t size, int mode, int width);

// Replaces tabs by blanks.  `column` is the column (from 1) of the first
// character; tab stops are every `tab_width` columns (at least 2) from 1, or
// the ascending list `stops` (ended by the first value outside 1 ... 1000)
// while it lasts.  STR_W_TRUNCATED when the result was cut to size.
int StrTab2Bl(char* s, std::size_t size, int column, int tab_width, const int* stops);

// ---- Numbers ----

// Decimal integer with optional sign and surrounding white space into a
// 32-bit value.  STR_E_EMPTY for an empty or blank text, STR_E_NUMBER for
// anything else that is not a number in range.  The output is changed only on
// success.
int StrToLong(const char* s, std::int32_t* value);
int StrToInt(const char* s, int* value);

// Floating-point number: blanks and tabs around, optional sign, digits with
// "." or "," as decimal separator, exponent letter e, E, d or D.  Exponents
// beyond 308 and values out of range give STR_E_NUMBER; STR_E_EMPTY when no
// digit is present.
int StrToDouble(const char* s, double* value);
// As StrToDouble; values beyond +-3.4028235e38 give STR_E_NUMBER.
int StrToFloat(const char* s, float* value);

// "%ld"; a text that does not fit gives size - 1 asterisks and STR_W_NOFIT.
int StrFromLong(char* dst, std::size_t size, long value);
int StrFromInt(char* dst, std::size_t size, int value);

// Fixed form with `decimals` decimals, or the general exponent form with
// `decimals` significant digits for magnitudes below 0.0001 or above 100000
// ("1.2E+6"); a negative value below half a unit of the last decimal prints
// as zero without sign, a positive one keeps its digits (0.00001 with 2
// decimals: "1E-5").  The
// national decimal separator; the DP forms always write ".".  A text that
// does not fit gives size - 1 asterisks and STR_W_NOFIT.
int StrFromDouble(char* dst, std::size_t size, double value, int decimals);
int StrFromFloat(char* dst, std::size_t size, float value, int decimals);
int StrFromDoubleDP(char* dst, std::size_t size, double value, int decimals);
int StrFromFloatDP(char* dst, std::size_t size, float value, int decimals);

#endif  // KORVEL_BASE_STR_H
