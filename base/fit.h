// Formula interpreter: evaluates a formula given as text with integer and
// floating-point arithmetic, parentheses, comments and calls of functions
// that the caller supplies in a table.
//
// Grammar (recursive descent, left to right):
//   formula    := expression <end of text>
//   expression := term { ("+" | "-") term }
//   term       := factor { ("*" | "/") factor }
//   factor     := "-" factor | "(" expression ")" | integer | double
//               | identifier "(" arguments ")"
// Integers are decimal, octal (leading 0) or hexadecimal (0x); a number with
// "." or "e" is a double (the exponent has no sign).  Strings in double
// quotes ("" for a quote; \0, \n, \t and \<any> escapes) are accepted only
// as FIT_STRING arguments.  Comments are /* … */.  Integer with integer
// gives an integer (division truncates, overflow wraps); otherwise a double.
// Token texts have no length limit.
//
// Error numbers passed to the callback (third argument: the start of the
// current token in the text unless noted):
//   0 comment not closed            11 division by zero
//   1 string literal not closed     12 operand expected
//   2 string parameter without a    13 text follows a complete formula
//     string literal                   (the identifier's text for an
//   3 unknown function (the name)      identifier)
//   4 "(" missing after a name      14 empty formula (the formula text)
//   5 text ends in an argument list 15 floating-point number not convertible
//   6 "," missing, too few or too   16 string literal where a number is
//     many arguments                   expected
//   7 ")" missing after arguments   17 formula nested more than 256 levels deep
//   8 argument or operand of the    18 character not allowed
//     wrong type                    19 hexadecimal or octal number too large
//   9 the called function failed   20 decimal integer not convertible
//     (the function's name)         21 hexadecimal number with "." or "e"
#ifndef KORVEL_BASE_FIT_H
#define KORVEL_BASE_FIT_H

#include <cstdint>

#include "base/bsxresult.h"

// Result code of a failed evaluation (facility 8, message 1, error).
constexpr BsxResult FIT_E_FAILED = BsxMakeCode(BSX_FAC_FIT, 1, BSX_SEV_E);

// Type codes of a value record; 0 marks an empty record.
enum : std::uint16_t {
  FIT_INT = 0x4711,
  FIT_STRING = 0x4712,
  FIT_DOUBLE = 0x4713,
};

// A typed value.  A FIT_STRING argument points to a zero-filled copy of the
// literal (length + 2 bytes) that lives until the called function returns.
struct tFitValue {
  std::uint16_t type;
  union {
    std::int32_t i;
    double d;
    char* s;
  } value;
};

// A function of the caller's table: receives the result record and eight
// argument records (unused ones empty) and returns 0 on success.  Its result
// must be FIT_INT, FIT_DOUBLE or FIT_STRING (a string result is the
// function's to manage); anything else counts as a failure.
using tFitFunc = int (*)(tFitValue* result, tFitValue* a1, tFitValue* a2, tFitValue* a3,
                         tFitValue* a4, tFitValue* a5, tFitValue* a6, tFitValue* a7, tFitValue* a8);

// One entry of the caller's function table; the table ends with an entry
// whose name is null.  params lists the parameter types (FIT_INT, FIT_DOUBLE
// or FIT_STRING) up to the first 0.
struct tFitFunction {
  const char* name;
  tFitFunc func;
  std::uint16_t params[8];
};

// Receives an error number, the whole formula text and a position or name.
using tFitErrorCallback = void (*)(int error, const char* formula, const char* where);

// Evaluates text.  Returns 0 with the value in *result and the result code
// BSX_NORMAL; −1 after reporting one error through the callback (if any),
// with FIT_E_FAILED and *result not written.  table may be null (no
// functions).  Not re-entrant: a called function must not evaluate
// another formula.
int FitCompute(tFitValue* result, const char* text, const tFitFunction* table,
               tFitErrorCallback callback);

// The scanner's step that collects an identifier (a letter, then letters,
// digits, "_" and "$") at the current position into the token text.
void scan_ident();

#endif  // KORVEL_BASE_FIT_H
