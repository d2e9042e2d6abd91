// Debug output and assertions: the base library's diagnostic channel.
//
// Messages carry a numeric debug level and are written to standard error only
// when their level is active.  Levels 0 ... 4999 exist; all are off when the
// library is loaded, so nothing is written until DbgSetDebugLevel switches
// levels on (every change of the set also switches level 0 on).  All output
// functions save the BSX result code before they run and restore it after.
//
// Line format: the first line of a message is "%s %2d %s" (program tag, level,
// up to 67 characters of text), every further line 12 blanks and up to 67
// characters; a line feed in the text ends a line.  The program tag is the
// program's file name cut at its first full stop, padded or cut to 8
// characters.
//
// Process-wide, unprotected state; the re-entry guard of DbgPrintMessage
// protects against recursion only.
#ifndef KORVEL_BASE_DBG_H
#define KORVEL_BASE_DBG_H

#include <cstddef>

#include "base/bsxresult.h"

// Number of debug levels (0 ... kDbgLevels - 1).
constexpr int kDbgLevels = 5000;

// Applies a level list to the library's level set, switches level 0
// on, writes "Debug level changed to %s" at level 30 and returns the highest
// active level.  A pointer value of at most 100 stands for the number n and
// means the text "1-n"; otherwise `spec` is a level-list text (at most 999
// characters, blanks ignored): comma-separated items, each an optional sign,
// a number and optionally "-" and a second number (an inclusive range).  "+"
// adds, "-" removes, no sign adds; an unsigned first item first clears the
// set, and an unsigned single number that is the only item means 0 ... n.
// Parsing stops at the first item without a digit after its sign.
// Example: "2,10-12" activates exactly 0, 2, 10, 11 and 12.
long DbgSetDebugLevel(const char* spec);
// The number form: the same as the text "1-n".
long DbgSetDebugLevel(int n);
// The same function under its second name.
long DbgSetDebugLevelF(const char* spec);

// The highest active level; writes "Warning: unsupported function
// DbgGetDebugLevel() called." at level 20.
long DbgGetDebugLevel();

// 1 when `level` is active, else 0 (0 for any level outside 0 ... 4999).
int DbgIsLevelActive(long level);

// The same test on a caller's bit set of `size` bytes (bit i of byte i / 8
// stands for level i).
int Dbg_GetDebugBit(const unsigned char* bits, std::size_t size, long level);

// Applies a level-list text (rules of DbgSetDebugLevel, blanks not
// removed) to a caller's bit set of `size` bytes and updates *highest, the
// highest active level of that set.
void AnalyzeLevelSpec(const char* spec, unsigned char* bits, std::size_t size, long* highest);

// Writes the printf-formatted text (at most 2047 characters) when `level` is
// active and no message is being written already.
void DbgPrintMessage(long level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// When `level` is active, writes a header ("Level: %d, Program: %s", the
// formatted text, "Memory: 0x%08lX - 0x%08lX (%d bytes)") and a hexadecimal
// and character dump of `length` bytes at `address` in rows of 16 bytes
// aligned to 16, framed by lines of minus signs.  Row addresses are printed
// with all the digits of a pointer.
void DbgPrintMemory(long level, const void* address, long length, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// When `level` is active, writes "Tracepoint reached at <date>" and
// "<file>%<line>, <function>()"; a null file or function shows as "???".
void DbgPrintHeaderF(long level, const char* function, const char* file, unsigned line);

// When `level` is active, writes "system error encountered", the formatted
// text and the system's text for `error` (an errno value).
void DbgLogSyserror(long level, long error, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// Receives the text of a failed assertion.
using DbgAssertHandler = void (*)(const char* text);

// When `condition` is 0: builds "Assertion failed: <text>\nfile: <file>\nline:
// <line>" (at most 1023 characters), writes it at level 0 and passes it to the
// installed handler.  The program goes on.
void DbgAssertF(int condition, const char* text, const char* file, int line);

// Installs `handler` (null for none) and returns the previous one.
DbgAssertHandler DbgInstallAssertHandler(DbgAssertHandler handler);

// Set and clear the complex-message flag (it does not change the output).
void DbgComplexMsgStart();
void DbgComplexMsgEnd();
void dbg_Start_Message();
void dbg_Finish_Message();

// Writes `text` in the line format above for `level`, whether or not the
// level is active; stops at the first line that the stream does not take.
void Dbg_Print_String(long level, const char* text);

// 1 for a non-null pointer, else 0.
int DbgIsValidPtr(const void* p);

#endif  // KORVEL_BASE_DBG_H
