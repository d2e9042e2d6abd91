// Trace output channel of the numeric routines.
//
// One process-wide output unit (6 until changed) and one message level (0
// until changed).  Each numeric routine reads the level at its start and
// writes its trace lines only when the level reaches its own thresholds; the
// writers below never look at the level.  Lines go to the numbered units of
// base/ftnunits.h and every line that holds a text or values begins with one
// blank.
//
// Argument convention of the numeric routines: every argument by address; a
// text is its address directly followed by its length (blank-padded, no
// terminating zero).  Matrices are stored by columns with a leading dimension.
//
// Writer statuses: 0 written; 1 a write failed; 2 width and digits unusable
// (d + 6 > w for doubles, or a line layout that cannot be formed); 3 the
// output unit could not be obtained (wrtext: also a failed write).
#ifndef KORVEL_BASE_WRUNIT_H
#define KORVEL_BASE_WRUNIT_H

#include <cstdint>
#include <string>

#include "base/ftnunits.h"

extern "C" {

// 0, or 1 when unit <= 0 (the unit is kept).
int WRUNIT_SetWRUnit(int unit);
// Stores the unit; 0.
int WRUNIT_GetWRUnit(int* unit);
// Any level; 0.
int WRUNIT_SetMessageLevel(int level);
// Stores the level; 0.
int WRUNIT_GetMessageLevel(int* level);

// The forms the numeric routines call: store the value and a zero status.
void WRUNIT_RefGetWRUnit(std::int32_t* unit, std::int32_t* status);
void WRUNIT_RefGetMessageLevel(std::int32_t* level, std::int32_t* status);
// Message level and output unit as read at the start of a numeric routine.
void INQMSL(std::int32_t* level, std::int32_t* status);
void INQWRU(std::int32_t* unit, std::int32_t* status);

// The text cut into lines of at most 80 characters (at the last blank before
// position 81), each line framed by empty lines.
void wrtext(const char* text, ftnlen text_len, std::int32_t* status);
// One line: text and a double in exponent form 0.dddD+ee, right-justified in w.
void wrdblw(const char* text, ftnlen text_len, const double* value, const std::int32_t* w,
            const std::int32_t* d, std::int32_t* status);
// One line: text and an integer right-justified in w.
void wrintw(const char* text, ftnlen text_len, const std::int32_t* value, const std::int32_t* w,
            std::int32_t* status);
// One line: text and T or F (bit 0 of the logical) right-justified in w.
void wrlogw(const char* text, ftnlen text_len, const std::int32_t* value, const std::int32_t* w,
            std::int32_t* status);
// One line: text and str quoted in a field of w characters.
void wrstrw(const char* text, ftnlen text_len, const char* str, ftnlen str_len,
            const std::int32_t* w, std::int32_t* status);
// A title line and the m x n matrix by rows, 80 div (w + 1) values per line.
void wrdblm(const char* text, ftnlen text_len, const std::int32_t* ld, const std::int32_t* m,
            const std::int32_t* n, const double* a, const std::int32_t* w, const std::int32_t* d,
            std::int32_t* status);
void wrintm(const char* text, ftnlen text_len, const std::int32_t* ld, const std::int32_t* m,
            const std::int32_t* n, const std::int32_t* ia, const std::int32_t* w,
            std::int32_t* status);

}  // extern "C"

// C++ conveniences for the numeric routines of this library (zero-terminated
// texts; the status is dropped, as the routines ignore it).
namespace wrunit {

// The exponent form of the double writers: 0.dddD+ee right-justified in w
// (the leading zero dropped when there is no room; a field of w asterisks
// when even that does not fit).
std::string FormatD(double value, int w, int d);
// Fixed form with d digits right-justified in w; a value that does not fit
// is written in exponent form in the same width.
std::string FormatF(double value, int w, int d);
// An integer right-justified in w (asterisks when it does not fit).
std::string FormatI(long value, int w);

void Text(const std::string& text);
void Dbl(const std::string& text, double value, int w, int d);
void Int(const std::string& text, int value, int w);
void DblMat(const std::string& text, int ld, int m, int n, const double* a, int w, int d);
void IntMat(const std::string& text, int ld, int m, int n, const std::int32_t* ia, int w);
// A formatted record on the current output unit (6 when it cannot be read).
void Line(const std::string& line);

}  // namespace wrunit

#endif  // KORVEL_BASE_WRUNIT_H
