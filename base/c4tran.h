// Call bridge into the numeric routines.
//
// The numeric routines take every argument by address, receive a text as its
// address followed by a separate word holding its length, see texts padded
// with blanks to that length without a terminating zero, and must receive
// exactly the number of argument words they declare.  CallFortran calls such
// a routine from an argument list of typed groups closed by CTOF_END:
//
//   CallFortran(reinterpret_cast<void*>(routine),
//               CTOF_INT, &n, CTOF_DOUBLE, x, CTOF_STRING_IN, name, -1, CTOF_END);
//
// Codes and lengths are passed as int, addresses as pointers.
#ifndef KORVEL_BASE_C4TRAN_H
#define KORVEL_BASE_C4TRAN_H

// Argument-type codes.
enum : int {
  CTOF_END = 0,            // end of the list
  CTOF_INT = -3,           // one address (integers, integer arrays, routines); -2 is the same
  CTOF_DOUBLE = -5,        // one address (doubles and double arrays); -4 is the same
  CTOF_STRING_INOUT = -6,  // text and declared length: the caller's buffer, cut back after
  CTOF_STRING_RAW = -7,    // address and length, both passed unchanged
  CTOF_STRING_IN = -8,     // text and declared length: a padded copy, released after
};

// Most argument words a routine can receive.
constexpr int kCtofMaxWords = 50;

// Calls `routine` with the words that the groups describe, first group first,
// and returns when it returns (its own result is dropped).  A text group's
// declared length is the size of the caller's buffer including its zero byte
// (the routine gets one less), or -1 for the text's own length; the text is
// padded with blanks from its first zero byte to that length.  After the call
// CTOF_STRING_INOUT texts lose their trailing blanks and end with a zero
// again; CTOF_STRING_IN copies are released and the caller's text is left as
// it was.
//
// Refused, with a message at debug level 0 and without calling the routine or
// changing any text: more than 50 words ("CallFortran(): too many params (more
// than 50)"), a code other than 0 and -2 ... -8 ("CallFortran(): missing
// CTOF_END"), a text length outside 0 ... 63000 ("CallFortran(): s_len (%ld)
// out of range").
void CallFortran(void* routine, ...);

#endif  // KORVEL_BASE_C4TRAN_H
