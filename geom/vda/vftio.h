// The record input/output of the VDA-FS translator, on the numbered units of
// the base library (base/ftnunits.h).
//
// Formatted records are text lines read into a fixed width (shorter lines
// padded with blanks, a carriage return counts as a blank); a back-step
// returns to the start of the previous line.  Unformatted records carry their
// byte count in a 4-byte word before and after their data, so that they can
// be read, rewound and stepped back.
//
// Formats held in texts follow a small subset of the Fortran edit descriptors,
// in parentheses or without:
//   A      the value's text as it stands        Aw   the text in w columns
//   Iw     an integer right-aligned in w         Iw.m at least m digits
//   Fw.d   a real with d decimals in w columns   nX   n blanks
//   'text' or "text" a literal ('' inside stands for ')
// separated by commas.  A number too wide for its field fills the field with
// asterisks.  Output stops at the first data descriptor without a value;
// values beyond the descriptors are dropped.  A text that does not start with
// "(" is not a format and is used as it stands.
#ifndef KORVEL_GEOM_VDA_VFTIO_H
#define KORVEL_GEOM_VDA_VFTIO_H

#include <cstddef>
#include <string>
#include <vector>

// Results of the record routines.
enum : int {
  VFTIO_OK = 0,
  VFTIO_END = -1,   // end of the file
  VFTIO_ERROR = 1,  // read or write error, or the unit is not open
};

// Reads the next line of `unit` into `out`, cut or padded with blanks to
// `width` characters.  Zero bytes become blanks.
int VftReadLine(int unit, std::size_t width, std::string& out);
// Writes `text` cut or padded to `width` characters and a line feed.
int VftWriteLine(int unit, const std::string& text, std::size_t width);
// Steps back to the start of the line before the current position (at the
// start of the file nothing happens and the result is VFTIO_OK).
int VftBackLine(int unit);

// Writes one unformatted record of `size` bytes.
int VftWriteRecord(int unit, const void* data, std::size_t size);
// Reads the next unformatted record into `data` (at most `size` bytes; the
// rest of a longer record is skipped, a shorter one leaves the rest of
// `data` as it was).  *got receives the record's own length when not null.
int VftReadRecord(int unit, void* data, std::size_t size, std::size_t* got = nullptr);
// Steps back over the unformatted record before the current position.
int VftBackRecord(int unit);

// Positions the unit at its start.
int VftRewind(int unit);
// The bytes from the unit's position to the end of its file (0 when the
// unit is not open or cannot tell).
long long VftRemainingBytes(int unit);

// One value for a format.
struct VftValue {
  enum Kind { kText, kInt, kReal } kind;
  std::string text;
  long long integer = 0;
  double real = 0.0;
  VftValue(const std::string& t) : kind(kText), text(t) {}    // NOLINT
  VftValue(const char* t) : kind(kText), text(t ? t : "") {}  // NOLINT
  VftValue(int i) : kind(kInt), integer(i) {}                 // NOLINT
  VftValue(long long i) : kind(kInt), integer(i) {}           // NOLINT
  VftValue(double r) : kind(kReal), real(r) {}                // NOLINT
};

// Writes the values into `out` with the format `format` (see above); `out`
// is cut or padded with blanks to `width` characters.  0, or 1 for a
// malformed format (then `out` holds what was written before the fault) or
// a value whose kind does not fit its descriptor.
int VftFormat(const std::string& format, const std::vector<VftValue>& values, std::string& out,
              std::size_t width = 80);

// Reads a number token the way a fixed-point field of the token's width
// reads it: "1.5", "-2.", ".5", "3E2", "1.D-3".  Digits without a point are
// scaled by 10^-decimals.  False when the text is no number.
bool VftReadReal(const std::string& text, int decimals, double& value);
// Reads an integer token ("+12", "-3").  False when the text is no integer or
// does not fit into 32 bits.
bool VftReadInt(const std::string& text, int& value);

#endif  // KORVEL_GEOM_VDA_VFTIO_H
