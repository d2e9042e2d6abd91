// Regular-expression search in a string.
//
// Syntax: alternation with "|", grouping with "()" (at most 9 groups), the
// greedy repetitions "*", "+" and "?", "." for any character, "^" and "$"
// for the start and end of the subject, bracket sets "[...]" and "[^...]"
// with ranges, and "\c" for the character c taken literally.  An operand of
// "*" or "+" that can match the empty string, and a repetition directly
// after another, are refused.
#ifndef KORVEL_BASE_REGEXP_H
#define KORVEL_BASE_REGEXP_H

extern "C" {

// 1 when some part of subject matches expression (result code normal), else 0
// with STR_W_NOMATCH; 0 with STR_E_PARAM when the expression cannot be
// compiled or the match cannot be completed (a report goes to debug level 10).
int StrMatchRE(const char* subject, const char* expression);

}  // extern "C"

// The text of the last compile or match error of StrMatchRE in this thread,
// empty after a call without error (for diagnostics and tests).
const char* StrMatchREError();

#endif  // KORVEL_BASE_REGEXP_H
